// Test helper: one statement on the test database server, on a connection
// of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>

#include <string>

#include "tests/support/test_support.h"

inline void run_test_sql(const nuvtest::test_db& db, const std::string& sql) {
  MYSQL* conn = mysql_init(nullptr);
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(conn, MYSQL_OPT_PROTOCOL, &protocol);
  ASSERT_NE(
      mysql_real_connect(conn, db.host.c_str(), db.user.c_str(), db.password.c_str(), nullptr, db.port, nullptr, 0),
      nullptr);
  EXPECT_EQ(mysql_query(conn, sql.c_str()), 0) << sql << ": " << mysql_error(conn);
  mysql_close(conn);
}

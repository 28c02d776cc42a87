// The test database server answers through the MySQL C API over TCP.
#include <gtest/gtest.h>
#include <mysql.h>

#include "tests/support/test_support.h"

// EXPECT_NE in test_db_settings lets the test go on, so the port is asserted again here before
// connecting.
TEST(TestDatabase, ConnectsOverTcpAndRunsAStatement) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  ASSERT_NE(db.port, 0u);
  MYSQL* conn = mysql_init(nullptr);
  ASSERT_NE(conn, nullptr);
  // Without this option the client library takes a Unix socket for the host "localhost" and TCP
  // would go untested.
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(conn, MYSQL_OPT_PROTOCOL, &protocol);
  ASSERT_NE(mysql_real_connect(conn, db.host.c_str(), db.user.c_str(), db.password.c_str(), nullptr, db.port,
                               nullptr, 0),
            nullptr)
      << mysql_error(conn);
  ASSERT_EQ(mysql_query(conn, "SELECT 6 * 7, VERSION()"), 0) << mysql_error(conn);
  MYSQL_RES* result = mysql_store_result(conn);
  ASSERT_NE(result, nullptr);
  MYSQL_ROW row = mysql_fetch_row(result);
  ASSERT_NE(row, nullptr);
  // The C API hands column values over as text, hence the string comparison for 6 * 7.
  EXPECT_STREQ(row[0], "42");
  EXPECT_NE(std::string(row[1]).find("MariaDB"), std::string::npos);
  mysql_free_result(result);
  mysql_close(conn);
}

// A fixture for database cases of the list library: a fresh project
// database on the test database server, created through NUVPrjCreate and
// opened with NUVPrjOpen, dropped after the case.
#pragma once

#include <unistd.h>

#include <string>

#include "lists/lists_test_support.h"
#include "lists/project_db.h"
#include "lists/project_exports.h"
#include "tests/support/test_support.h"

class ProjectDbTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    db_ = nuvtest::test_db_settings();
    spec_ = db_.host + ":" + std::to_string(db_.port);
    static int serial = 0;
    database_ = "lmt_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    ASSERT_EQ(connect_project(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), nullptr), 0);
    ASSERT_EQ(NUVPrjCreate(nullptr, nullptr, nullptr, database_.c_str()), 0);
    ASSERT_EQ(NUVPrjOpen(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), database_.c_str()), 0);
  }
  void TearDown() override {
    (void)ExecuteProject(("DROP DATABASE IF EXISTS " + database_).c_str(), true);
    close_project();
    ListsTest::TearDown();
  }
  // Runs a statement that must succeed.
  void exec(const std::string& sql) { ASSERT_EQ(ExecuteProject(sql.c_str(), false), 0) << sql; }
  // The single value a query answers ("" for NULL).
  std::string value(const std::string& sql) {
    long rows = 0;
    const std::string text = FetchProject_CD("test", sql.c_str(), &rows, false);
    EXPECT_EQ(rows, 1) << sql;
    return text;
  }

  nuvtest::test_db db_;
  std::string spec_;
  std::string database_;
};

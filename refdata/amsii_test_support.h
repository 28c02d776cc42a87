// Test helpers of the AMS-II layer: databases built from universes on the
// test database server, the settings that point the layer at them, and the
// program log in a temporary folder.
//
// A setup step of the CTest fixture "testdb" builds the bundled test
// universe once per run as the database kTestUniverseDatabase; tests that change tables
// build a universe of their own under a name no other test process uses.
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/daynum.h"
#include "common/log.h"
#include "common/state_table.h"
#include "refdata/amsii_connect.h"
#include "tests/support/test_support.h"
#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/amsii_writer.h"
#include "tools/refgen/universe.h"

namespace amsii_test {

constexpr const char* kTestUniverseDatabase = "nuv_universe";

// A database name that no other test, in this process or another, uses.
inline std::string unique_database_name() {
  static std::atomic<int> counter{0};
  return "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

// The test server as a refgen target.
inline db_target server_target(const std::string& database) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  db_target t;
  t.host = db.host;
  t.port = db.port;
  t.user = db.user;
  t.password = db.password;
  t.database = database;
  return t;
}

// Runs one statement on the test server as the test account; returns "" or
// the server's error text. `rows`, when given, receives the result's rows:
// each value followed by TAB ("NULL" for NULL), each row by LF.
inline std::string admin_sql(const std::string& sql, std::string* rows = nullptr) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  std::unique_ptr<MYSQL, void (*)(MYSQL*)> conn(mysql_init(nullptr), mysql_close);
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(conn.get(), MYSQL_OPT_PROTOCOL, &protocol);
  if (mysql_real_connect(conn.get(), db.host.c_str(), db.user.c_str(), db.password.c_str(), nullptr, db.port, nullptr,
                         0) == nullptr) {
    return mysql_error(conn.get());
  }
  if (mysql_query(conn.get(), sql.c_str()) != 0) return mysql_error(conn.get());
  MYSQL_RES* r = mysql_store_result(conn.get());
  if (r == nullptr) return "";
  if (rows != nullptr) {
    const unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
      for (unsigned i = 0; i < n; ++i) *rows += std::string(row[i] != nullptr ? row[i] : "NULL") + "\t";
      *rows += "\n";
    }
  }
  mysql_free_result(r);
  return "";
}

// Points the AMS-II settings at a database of the test server with the
// test account, and the install root and the program log at a temporary
// folder, for the life of the object. host_text() is "HOST:PORT".
class amsii_env {
 public:
  explicit amsii_env(const std::string& database)
      : db_(nuvtest::test_db_settings()),
        user_("NUV_AMS_USER", db_.user),
        password_("NUV_AMS_PASSWORD", db_.password),
        database_("NUV_AMS_DATABASE", database),
        root_("NUV_ROOT", dir_.path()) {
    NUVLogInit(log_path().c_str(), "amsii_test", 0);
  }
  ~amsii_env() {
    (void)close_ams_db();
    NUVLogInit("", "", 0);
  }
  std::string host_text() const { return db_.host + ":" + std::to_string(db_.port); }
  const nuvtest::test_db& db() const { return db_; }
  const nuvtest::temp_dir& dir() const { return dir_; }
  std::string log_path() const { return dir_.file("amsii.log"); }
  std::string log() const { return nuvtest::read_file(log_path()); }
  // Connects the calling thread to the database.
  void connect() const { ASSERT_EQ(connect_ams_db(db_.host.c_str(), static_cast<int>(db_.port)), 0) << log(); }

 private:
  nuvtest::temp_dir dir_;
  nuvtest::test_db db_;
  nuvtest::scoped_env user_, password_, database_, root_;
};

// A database built from a universe for one test, dropped at the end.
class scoped_universe {
 public:
  scoped_universe(const universe& u, const std::string& version) : name_(unique_database_name()) {
    std::string error;
    const std::optional<amsii_rows> rows = build_amsii_rows(u, version, error);
    EXPECT_TRUE(rows.has_value()) << error;
    if (rows) {
      EXPECT_TRUE(write_amsii(*rows, server_target(name_), reader_account{}, error)) << error;
    }
  }
  ~scoped_universe() { admin_sql("DROP DATABASE IF EXISTS " + name_); }
  scoped_universe(const scoped_universe&) = delete;
  scoped_universe& operator=(const scoped_universe&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// A copy of a database of the test server, every table (rows, columns and
// indexes) but those named in `left_out`, under a name that no other test
// uses; dropped at the end. For tests whose server writes into a universe
// that other tests read.
class database_copy {
 public:
  explicit database_copy(const std::string& source, const std::vector<std::string>& left_out = {})
      : name_(unique_database_name()) {
    std::string tables;
    EXPECT_EQ(admin_sql("SELECT table_name FROM information_schema.tables WHERE table_type='BASE TABLE' AND "
                        "table_schema='" + source + "'",
                        &tables),
              "");
    EXPECT_FALSE(tables.empty()) << "no tables in " << source;
    EXPECT_EQ(admin_sql("CREATE DATABASE " + name_), "");
    std::istringstream rows(tables);
    for (std::string table; std::getline(rows, table);) {
      table = table.substr(0, table.find('\t'));
      if (std::find(left_out.begin(), left_out.end(), table) != left_out.end()) continue;
      const std::string from = source + "." + table;
      const std::string to = name_ + "." + table;
      EXPECT_EQ(admin_sql("CREATE TABLE " + to + " LIKE " + from), "") << table;
      EXPECT_EQ(admin_sql("INSERT INTO " + to + " SELECT * FROM " + from), "") << table;
    }
  }
  ~database_copy() { admin_sql("DROP DATABASE IF EXISTS " + name_); }
  database_copy(const database_copy&) = delete;
  database_copy& operator=(const database_copy&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// A universe of one state with one ZIP and one street (NY 10001 MAIN ST).
inline universe small_universe() {
  universe u;
  u.suffixes = {"ST"};
  u_state ny;
  ny.code = "NY";
  ny.cities = {{"NEW YORK", "", ""}};
  u_zip z;
  z.zip = "10001";
  z.city = "NEW YORK";
  z.finance = 3600;
  ny.zips = {z};
  u_street s;
  s.id = "main";
  s.zip = "10001";
  s.name = "MAIN";
  s.suffix = "ST";
  ny.streets = {s};
  u.states = {ny};
  return u;
}

// The data version of the current month, MMYY.
inline std::string current_version() { return current_data_version(); }

// The number of times `needle` occurs in `text`.
inline int occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

}  // namespace amsii_test

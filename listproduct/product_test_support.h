// Test helpers of the product library: a product database of the test
// server that no other test process uses, the install root and the log in
// a temporary folder, and coded list lines.
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "listproduct/product_db.h"
#include "listproduct/product_exports.h"
#include "lists/csv_reader.h"
#include "tests/support/test_support.h"

namespace orvx_test {

// Runs one statement as the test account on a connection of its own;
// returns "" or the server's error text. `rows` gets each row's values
// joined by TAB, each row ended by LF.
inline std::string admin_sql(const std::string& sql, std::string* rows = nullptr) {
  const nuvtest::test_db db = nuvtest::test_db_settings();
  std::unique_ptr<MYSQL, void (*)(MYSQL*)> conn(mysql_init(nullptr), mysql_close);
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(conn.get(), MYSQL_OPT_PROTOCOL, &protocol);
  if (mysql_real_connect(conn.get(), db.host.c_str(), db.user.c_str(), db.password.c_str(), nullptr, db.port,
                         nullptr, 0) == nullptr) {
    return mysql_error(conn.get());
  }
  if (mysql_query(conn.get(), sql.c_str()) != 0) return mysql_error(conn.get());
  MYSQL_RES* r = mysql_store_result(conn.get());
  if (r == nullptr) return "";
  const unsigned n = mysql_num_fields(r);
  while (MYSQL_ROW row = mysql_fetch_row(r)) {
    for (unsigned i = 0; rows != nullptr && i < n; ++i) {
      *rows += (i > 0 ? "\t" : "") + std::string(row[i] != nullptr ? row[i] : "NULL");
    }
    if (rows != nullptr) *rows += "\n";
  }
  mysql_free_result(r);
  return "";
}

// The product database of this test process, fresh for each test; NUV_ROOT
// and the log in a temporary folder; the connection open as the test
// account.
class ProductDbTest : public testing::Test {
 protected:
  ProductDbTest()
      : db_(nuvtest::test_db_settings()),
        database_("orvx_t" + std::to_string(getpid())),
        database_env_("NUV_ORVX_DATABASE", database_),
        root_env_("NUV_ROOT", dir_.path()) {}

  void SetUp() override {
    NUVLogInit(dir_.file("orvalis.log").c_str(), "orvx_test", 0);
    ASSERT_EQ(admin_sql("CREATE DATABASE IF NOT EXISTS prj"), "");
    ASSERT_EQ(admin_sql("CREATE TABLE IF NOT EXISTS prj.prj (prj int NOT NULL, name varchar(64) NOT NULL) DEFAULT CHARSET=latin1"), "");
    ASSERT_EQ(admin_sql("DROP DATABASE IF EXISTS " + database_), "");
    ASSERT_STREQ(open(), "OK");
  }
  void TearDown() override {
    close_product_db();
    NUVLogInit("", "", 0);
  }

  std::string host_text() const { return db_.host + ":" + std::to_string(db_.port); }
  const char* open() {
    return orvxPrjOpen(host_text().c_str(), db_.user.c_str(), db_.password.c_str(), nullptr);
  }
  std::string log() const { return nuvtest::read_file(dir_.file("orvalis.log")); }
  // The rows of a statement run as the test account ("ERROR ..." on failure).
  static std::string rows(const std::string& sql) {
    std::string out;
    const std::string error = admin_sql(sql, &out);
    return error.empty() ? out : "ERROR " + error;
  }
  // A table of this test's product database, qualified.
  std::string table(const std::string& name) const { return database_ + "." + name; }

  nuvtest::test_db db_;
  nuvtest::temp_dir dir_;
  std::string database_;
  nuvtest::scoped_env database_env_;
  nuvtest::scoped_env root_env_;
};

// One coded list line: the fields written by the product CSV rule, CR LF.
inline std::string list_line(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    qualify_field(line, fields[i], ',', '"', kProductCsv);
  }
  return line + "\r\n";
}

// A record of `columns` fields: key, result code field, last line as given,
// the rest filled with texts that tell their place.
inline std::vector<std::string> list_fields(int columns, const std::string& key, const std::string& result,
                                            const std::string& last_line) {
  std::vector<std::string> f(columns);
  for (int i = 0; i < columns; ++i) f[i] = "v" + std::to_string(i) + "_" + key;
  f[0] = key;
  f[1] = result;
  if (columns > 6) f[6] = last_line;
  return f;
}

}  // namespace orvx_test

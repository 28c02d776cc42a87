// Test helpers of the PS Form 3553 counters: an AMS-II database of the
// test's own on the test database server, reached through the account that
// refgen --account sets up (so the tests also show that its rights let the
// server create and write the table ps3553), the install root and log in
// a temporary folder, and a server state with slots to count in.
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/config.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_open.h"
#include "refdata/amsii_status.h"
#include "refdata/amsii_test_support.h"
#include "server/server_state.h"
#include "tests/support/test_support.h"
#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/amsii_writer.h"

namespace ps3553_test {

// The rows of one statement run as the test account (amsii_test::admin_sql).
inline std::string admin_rows(const std::string& statement) {
  std::string rows;
  const std::string error = amsii_test::admin_sql(statement, &rows);
  EXPECT_EQ(error, "") << statement;
  return rows;
}

// A database built from the small universe with the server's account, the
// settings pointing at both, and the AMS-II data opened on the calling
// thread (its connection, the stored host and the data version), for the
// life of the object. nuv_config is restored at the end.
class scratch_amsii {
 public:
  scratch_amsii()
      : name_(amsii_test::unique_database_name()),
        account_{"ps3553_" + name_, "ps-3553-pw", "%"},
        built_(build()),
        env_(name_),
        user_("NUV_AMS_USER", account_.user),
        password_("NUV_AMS_PASSWORD", account_.password),
        config_(nuv_config) {
    if (built_) {
      EXPECT_EQ(OpenAMSII(nullptr, env_.host_text().c_str(), 0, 0, 0), 0) << log();
    }
  }
  ~scratch_amsii() {
    nuv_config = config_;
    (void)close_ams_db();
    amsii_test::admin_sql("DROP DATABASE IF EXISTS " + name_);
    amsii_test::admin_sql("DROP USER IF EXISTS '" + account_.user + "'@'%'");
  }
  scratch_amsii(const scratch_amsii&) = delete;
  scratch_amsii& operator=(const scratch_amsii&) = delete;

  bool ready() const { return built_ && !version().empty(); }
  std::string version() const { return amsii_data_version(); }
  std::string log() const { return env_.log(); }
  const nuvtest::temp_dir& root() const { return env_.dir(); }

  // The table ps3553 of this database, by its full name.
  std::string table() const { return name_ + ".ps3553"; }
  // Runs one statement as the test account.
  static void run(const std::string& statement) { EXPECT_EQ(amsii_test::admin_sql(statement), "") << statement; }

  // The merge file's fields, split at ':' (the LF kept in the last).
  std::vector<std::string> merge_fields() const {
    return split(nuvtest::read_file(root().file("ps3553_" + version() + ".dat")), ':');
  }

 private:
  bool build() {
    std::string error;
    const std::optional<amsii_rows> rows =
        build_amsii_rows(amsii_test::small_universe(), amsii_test::current_version(), error);
    if (!rows || !write_amsii(*rows, amsii_test::server_target(name_), account_, error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }
  static std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
  }

  std::string name_;
  reader_account account_;
  bool built_;
  amsii_test::amsii_env env_;
  nuvtest::scoped_env user_, password_;
  nuv_config_record config_;
};

// A server state in pool mode with `pool` pool slots and `pers` persistent
// slots.
inline std::unique_ptr<server_state> pool_server(int pool, int pers) {
  auto server = std::make_unique<server_state>();
  server->pool_threads = pool;
  server->pers_threads = pers;
  for (int i = 0; i < pool; ++i) server->pool.push_back(std::make_unique<conn_slot>());
  for (int i = 0; i < pers; ++i) server->pers.push_back(std::make_unique<conn_slot>());
  return server;
}

// The 14 counts of a set.
inline std::vector<uint32_t> counts_of(const ps3553_counts& set) {
  std::vector<uint32_t> out;
  for (int i = 0; i < PS3553_COUNTERS; ++i) out.push_back(set.get(i));
  return out;
}

}  // namespace ps3553_test

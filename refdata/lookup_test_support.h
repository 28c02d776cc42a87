// Test helpers of the reference-data lookups: a fixture connected to a
// universe on the test database server (the bundled test universe unless
// a test builds its own), with the state table loaded, the ZIP+4 files of
// the test universe open, a fresh lookup scope bound and the scorers
// unset; and fake scorers that read their scores from the names.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/state_table.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_status.h"
#include "refdata/amsii_test_support.h"
#include "refdata/finance_area.h"
#include "refdata/lookup_scope.h"
#include "refdata/lookup_scorers.h"
#include "refdata/zip4_block.h"
#include "tools/refgen/amsii_writer.h"
#include "tools/refgen/data_files.h"

namespace lookup_test {

// State keys of the test universe.
constexpr int kNY = 0;
constexpr int kPR = 1;
constexpr int kAE = 10;
constexpr int kTX = 42;

// A universe built for one test as a database and its data files (in a
// temporary folder), both removed at the end.
class universe_with_files {
 public:
  explicit universe_with_files(const universe& u) : name_(amsii_test::unique_database_name()) {
    std::string error;
    std::optional<amsii_rows> rows = build_amsii_rows(u, amsii_test::current_version(), error);
    EXPECT_TRUE(rows.has_value()) << error;
    if (!rows) return;
    const auto files = build_data_files(u, amsii_test::current_version(), *rows, error);
    EXPECT_TRUE(files.has_value()) << error;
    if (!files) return;
    EXPECT_TRUE(write_amsii(*rows, amsii_test::server_target(name_), reader_account{}, error)) << error;
    EXPECT_TRUE(write_data_files(*files, dir_.path(), error)) << error;
  }
  ~universe_with_files() { amsii_test::admin_sql("DROP DATABASE IF EXISTS " + name_); }
  universe_with_files(const universe_with_files&) = delete;
  universe_with_files& operator=(const universe_with_files&) = delete;
  const std::string& name() const { return name_; }
  std::string zip4_folder() const { return data_folder_path(dir_.path(), data_folder::zip4); }
  // The folder of every data file (tools/refgen/data_files.h).
  const std::string& data_dir() const { return dir_.path(); }

 private:
  nuvtest::temp_dir dir_;
  std::string name_;
};

// Connects the calling thread to a database, loads its service area and
// opens the ZIP+4 files of zip4_folder (the bundled universe's by default,
// none when empty); binds a fresh lookup scope. Undone at the end of its
// life, with the scorers unset and the state table as it was.
class session {
 public:
  explicit session(const std::string& database = amsii_test::kTestUniverseDatabase,
                   const std::string& zip4_folder = data_folder_path(nuvtest::test_universe_data_dir(), data_folder::zip4))
      : env_(database) {
    std::copy(std::begin(state_table), std::end(state_table), std::begin(saved_states_));
    saved_mask_ = loaded_states;
    bind_thread_lookup_scope(&scope_);
    env_.connect();
    EXPECT_EQ(LoadServiceArea("", 0, 0), 0) << env_.log();
    if (!zip4_folder.empty()) {
      EXPECT_EQ(openzp4(zip4_folder.c_str(), amsii_data_version(), true), 0) << env_.log();
    }
  }
  // A universe of the test's own, without data files.
  explicit session(const amsii_test::scoped_universe& db) : session(db.name(), "") {}
  explicit session(const universe_with_files& db) : session(db.name(), db.zip4_folder()) {}
  ~session() {
    (void)closezp4();
    std::copy(std::begin(saved_states_), std::end(saved_states_), std::begin(state_table));
    loaded_states = saved_mask_;
    set_lookup_scorers({});
    bind_thread_lookup_scope(nullptr);
  }
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  // Sets the search to one ZIP key of a state, as the engine does: SetFno
  // with the ZIP's finance number and group, the ZIP as the area.
  void search_zip(int state, int zip_key, int finance, int group) {
    ASSERT_EQ(SetFno(state, -1, group, finance, "", nullptr), 1) << env_.log();
    lookup_scope_search_one_zip(scope_, zip_key);
  }

  std::string log() const { return env_.log(); }
  int log_entries(const std::string& needle) const { return amsii_test::occurrences(env_.log(), needle); }
  lookup_scope& scope() { return scope_; }

 private:
  state_entry saved_states_[STATE_COUNT + 1];
  uint64_t saved_mask_ = 0;
  lookup_scope scope_;
  amsii_test::amsii_env env_;
};

// A fixture of one session on the bundled test universe.
class lookups : public testing::Test {
 protected:
  session db_;
};

// A fake name scorer: the score is the number after the last '#' of the
// name (100 without one); the matched range is anchor..limit.
inline int score_from_name(const char* name, const char*, int anchor, int limit, bool, bool, name_words_result* out) {
  out->first = anchor;
  out->last = limit;
  out->third = 0;
  const char* mark = std::strrchr(name, '#');
  return mark != nullptr ? std::atoi(mark + 1) : 100;
}

// A fake firm scorer, scoring as score_from_name.
inline int firm_score_from_name(const char* record_name, const char*) {
  const char* mark = std::strrchr(record_name, '#');
  return mark != nullptr ? std::atoi(mark + 1) : 100;
}

// The lines of a CR LF text.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

}  // namespace lookup_test

// Test helpers of the last-line resolution: the calling thread's record
// connected to a universe on the test database server with its service
// area loaded and the engine started, undone at the end; and the outcome
// of a last line as the report's NAME=value lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/state_table.h"
#include "matching/engine_start.h"
#include "matching/lastline_report.h"
#include "matching/match_testing.h"
#include "refdata/amsii_status.h"
#include "refdata/amsii_test_support.h"
#include "refdata/amsii_connect.h"
#include "refdata/lookup_scorers.h"
#include "tests/support/test_support.h"

namespace lastline_test {

class engine_session {
 public:
  explicit engine_session(const std::string& database = amsii_test::kTestUniverseDatabase) : env_(database) {
    std::copy(std::begin(state_table), std::end(state_table), std::begin(saved_states_));
    saved_mask_ = loaded_states;
    // The record's own contexts: a lookup session of another test may have
    // left the scope unbound.
    bind_thread_lookup_scope(&current_record()->scope);
    env_.connect();
    EXPECT_EQ(LoadServiceArea("", 0, 0), 0) << env_.log();
    engine_start();
  }
  ~engine_session() {
    install_engine_stages(engine_stages{});
    set_lookup_scorers({});
    std::copy(std::begin(saved_states_), std::end(saved_states_), std::begin(state_table));
    loaded_states = saved_mask_;
  }
  engine_session(const engine_session&) = delete;
  engine_session& operator=(const engine_session&) = delete;

  std::string log() const { return env_.log(); }

 private:
  state_entry saved_states_[STATE_COUNT + 1];
  uint64_t saved_mask_ = 0;
  amsii_test::amsii_env env_;
};

// The report lines of the address's last line.
inline std::vector<std::string> outcome(const char* address) {
  const thread_record& r = matchtest::match(address);
  std::vector<std::string> lines;
  std::istringstream in(lastline_report(r));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Checks that every expected NAME=value line is in the outcome.
inline void expect_outcome(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
  for (const std::string& line : expected) {
    EXPECT_NE(std::find(got.begin(), got.end(), line), got.end())
        << "missing " << line << " in\n" << testing::PrintToString(got);
  }
}

// Runs `work` `rounds` times on each of `threads` threads, each thread in
// its own record on its own connection to the test database, and returns
// per thread what it gave when that differed from `expected` (empty when
// it agreed throughout, "no record or connection" when it could not run).
inline std::vector<std::string> threads_disagreeing(int threads, int rounds, const std::string& expected,
                                                    const std::function<std::string()>& work) {
  NUVLogMultiThread();
  const nuvtest::test_db db = nuvtest::test_db_settings();
  std::vector<std::string> failures(threads);
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      if (current_record() == nullptr || connect_ams_db(db.host.c_str(), static_cast<int>(db.port)) != 0) {
        failures[t] = "no record or connection";
        return;
      }
      for (int i = 0; i < rounds && failures[t].empty(); ++i) {
        if (std::string got = work(); got != expected) failures[t] = std::move(got);
      }
      (void)close_ams_db();
    });
  }
  for (std::thread& th : running) th.join();
  return failures;
}

}  // namespace lastline_test

// Test helpers of the last-line resolution: the calling thread's record
// connected to a universe on the test database server with its service
// area loaded and the engine started, undone at the end; and the outcome
// of a last line as the report's NAME=value lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/state_table.h"
#include "matching/engine_start.h"
#include "matching/lastline_report.h"
#include "matching/match_testing.h"
#include "refdata/amsii_status.h"
#include "refdata/amsii_test_support.h"
#include "refdata/lookup_scorers.h"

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

}  // namespace lastline_test

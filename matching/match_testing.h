// Test helpers of the matching engine: match an address given as
// "LINE::LINE::...", and install engine stages or reply writers for the
// length of a scope.
#pragma once

#include <string>
#include <string_view>

#include "common/cass_log.h"
#include "matching/engine_stages.h"
#include "matching/match_entry.h"
#include "matching/reply_writers.h"
#include "matching/thread_record.h"

namespace matchtest {

// The address lines joined by LF.
inline std::string lines_of(std::string_view joined) {
  std::string text;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined.compare(i, 2, "::") == 0) {
      text += '\n';
      ++i;
    } else {
      text += joined[i];
    }
  }
  return text;
}

// Matches the address (and name line) in the calling thread's record and
// returns the record. The texts live until the next call, as the slot's
// line pointers require.
inline thread_record& match(std::string_view joined, std::string_view name = {}) {
  static thread_local std::string address;
  static thread_local std::string name_line;
  address = lines_of(joined);
  name_line = std::string(name);
  match_address(address.data(), name.empty() ? nullptr : name_line.data(), nullptr);
  return *current_record();
}

// Installs stages for the scope; the stages without reference data return
// after it.
class scoped_stages {
 public:
  explicit scoped_stages(const engine_stages& stages) { install_engine_stages(stages); }
  ~scoped_stages() { install_engine_stages(engine_stages{}); }
  scoped_stages(const scoped_stages&) = delete;
  scoped_stages& operator=(const scoped_stages&) = delete;
};

class scoped_writers {
 public:
  explicit scoped_writers(const reply_writers& writers) { install_reply_writers(writers); }
  ~scoped_writers() { install_reply_writers(reply_writers{}); }
  scoped_writers(const scoped_writers&) = delete;
  scoped_writers& operator=(const scoped_writers&) = delete;
};

// The calling thread's record with its scoring marks cleared, outside
// diagnostic mode (no CASS log text is written).
inline thread_record& cleared_record() {
  thread_record& r = *current_record();
  r.request = request_flags{};
  reset_address(r);
  r.common.cass_log.penalty_total = 0;
  r.common.cass_log.bonus_total = 0;
  flags_clear();
  penalty_clear();
  bonus_clear();
  return r;
}

}  // namespace matchtest

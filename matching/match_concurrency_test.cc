// Threads match addresses at the same time, each in its own record.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "matching/match_entry.h"
#include "matching/thread_record.h"

namespace {

struct address_case {
  const char* lines;
  char type;
  const char* street;  // name of the single street reading, or empty
};

const address_case kCases[] = {
    {"123 N MAIN ST APT 4\nSPRINGFIELD IL 62701", 'S', "MAIN"},
    {"PO BOX 12\nANYTOWN NY 12345", 'P', ""},
    {"RR 2 BOX 15\nANYTOWN NY 12345", 'R', ""},
    {"1234 CALLE AURORA\nSAN JUAN PR 00926", 'S', "CALLE AURORA"},
    {"PSC 1650 BOX 10\nAPO AE 09001", 'M', ""},
    {"1300 E 500 S\nSALT LAKE CITY UT 84102", 'S', "500"},
};

TEST(MatchConcurrency, ThreadsMatchInTheirOwnRecords) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 300;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts one case further on and changes case every round: thread 5 takes case
        // 5 in round 0 and case 0 in round 1. A result left from the round before, or written by a
        // thread on another case, therefore shows up as a mismatch.
        const address_case& c = kCases[(t + round) % (sizeof kCases / sizeof kCases[0])];
        // A fresh writable copy each round, because match_address takes a mutable buffer and
        // kCases is shared by the threads.
        std::string text = c.lines;
        match_address(text.data(), nullptr, nullptr);
        const thread_record& r = *current_record();
        const bool street = c.street[0] != '\0';
        // The count is tested before street_readings[0] is read; a case without a street must give
        // no reading at all. The pointer comparison shows that the slot refers to this thread's
        // own buffer.
        const bool same = r.analysis.record_type == c.type && r.parse.street_count == (street ? 1 : 0) &&
                          (!street || std::string(r.parse.street_readings[0].name) == c.street) &&
                          r.slot->address_lines[0] == text.data();
        if (!same) ++mismatches;
      }
    });
  }
  // The counter is final only once every thread has been joined.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

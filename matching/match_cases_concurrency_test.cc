// Threads match the universe's match cases at the same time, each in its
// own record on its own connection, and agree with one thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "matching/match_cases_testing.h"
#include "matching/universe_testing.h"
#include "refdata/amsii_connect.h"

namespace {

// The universe's services but EWS (match_cases_test.cc).
constexpr int kServices = 248;

std::string all_reports(const std::vector<match_cases::match_case>& cases) {
  std::string out;
  for (const match_cases::match_case& c : cases) out += match_cases::report_of(c);
  return out;
}

TEST(MatchCaseThreads, EightThreadsAgreeWithOne) {
  const universe_test::universe_engine session{kServices};
  const std::vector<match_cases::match_case> cases = match_cases::load();
  ASSERT_FALSE(cases.empty());
  const std::string expected = all_reports(cases);
  ASSERT_NE(expected.find("OBSERVATION=29 MATCHED"), std::string::npos) << expected << session.log();
  NUVLogMultiThread();
  const nuvtest::test_db db = nuvtest::test_db_settings();
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (current_record() == nullptr || connect_ams_db(db.host.c_str(), static_cast<int>(db.port)) != 0) {
        failures[t] = "no record or connection";
        return;
      }
      for (int i = 0; i < kRounds && failures[t].empty(); ++i) {
        if (const std::string got = all_reports(cases); got != expected) failures[t] = got;
      }
      (void)close_ams_db();
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace

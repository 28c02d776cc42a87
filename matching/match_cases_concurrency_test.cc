// Threads match the universe's match cases at the same time, each in its
// own record on its own connection, and agree with one thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/match_cases_testing.h"
#include "matching/universe_testing.h"

namespace {

// The universe's services but EWS (match_cases_test.cc).
constexpr int kServices = 248;

TEST(MatchCaseThreads, EightThreadsAgreeWithOne) {
  const universe_test::universe_engine session{kServices};
  const std::vector<match_cases::match_case> cases = match_cases::load();
  ASSERT_FALSE(cases.empty());
  const std::string expected = match_cases::all_reports(cases);
  ASSERT_NE(expected.find("OBSERVATION=29 MATCHED"), std::string::npos) << expected << session.log();
  // Ten rounds of every case: over a thousand matches a thread, against
  // seven others, and within the time limit of a 2-core run.
  const std::vector<std::string> failures =
      lastline_test::threads_disagreeing(8, 10, expected, [&] { return match_cases::all_reports(cases); });
  for (std::size_t t = 0; t < failures.size(); ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace

// Threads resolve last lines at the same time, each in its own record on
// its own connection, and agree with one thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/lastline_testing.h"

namespace {

// The list mixes addresses that resolve, such as NEW YORK NY 10001, with ones that stop, such as
// LOS ANGELES CA 90001, so threads take different paths through the resolution.
const char* const kAddresses[] = {
    "50 W 34TH ST::NEW YORK NY 10001",         "50 W 34TH ST::BROOKLYN NY 10001",
    "50 W 34TH ST::HOLTSVILLE NY 00501",       "50 W 34TH ST::MANHATTAN NY 10001",
    "50 W 34TH ST::MANHATTAN NY 11201",        "50 W 34TH ST::INTERNAL REVENUE SERVICE NY 00501",
    "50 W 34TH ST::BUFFALO NY",                "50 W 34TH ST::MANHATTAN NY",
    "50 W 34TH ST::10001",                     "50 W 34TH ST::BUFFALO NY 00501",
    "50 W 34TH ST::NEW YORK NJ 10001",         "50 W 34TH ST::AUSTIN TX 10001",
    "450 COURT ST::BROOKLYN NY 11299",         "50 W 34TH ST::LOS ANGELES CA 90001",
};

// The reports are joined in the order of kAddresses, so one string comparison covers the whole
// list.
std::string all_outcomes() {
  std::string out;
  for (const char* address : kAddresses) out += lastline_report(matchtest::match(address));
  return out;
}

TEST(LastLineThreads, EightThreadsAgreeWithOne) {
  lastline_test::engine_session session;
  const std::string expected = all_outcomes();
  // Without this check the test could pass with a resolution that fails the same way in every
  // thread.
  ASSERT_NE(expected.find("CLASS=21"), std::string::npos) << expected << session.log();
  const std::vector<std::string> failures =
      lastline_test::threads_disagreeing(8, 3, expected, [&] { return all_outcomes(); });
  // An empty string means that thread t agreed with the single-thread result.
  for (std::size_t t = 0; t < failures.size(); ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace

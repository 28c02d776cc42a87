// The match cases of the test universe, each matched and checked against
// what its row expects.
#include <gtest/gtest.h>

#include "matching/match_cases_testing.h"
#include "matching/universe_testing.h"

namespace {

// The services of the universe's configuration but EWS, whose file the
// engine reads from the install root: SuiteLink, eLOT, RDI, LACSLink and
// proper case.
constexpr int kServices = 248;

class MatchCases : public testing::Test {
 protected:
  universe_test::universe_engine session_{kServices};
};

TEST_F(MatchCases, EveryRowHoldsWhatItExpects) {
  const std::vector<match_cases::match_case> cases = match_cases::load();
  ASSERT_GT(cases.size(), 40u) << "testdata/universe/match_cases.tsv unread or malformed";
  for (const match_cases::match_case& c : cases) {
    const std::string report = match_cases::report_of(c);
    const std::string wrong = match_cases::mismatches(c, report);
    EXPECT_EQ(wrong, "") << "line " << c.line << ": " << c.address << "\n" << report;
  }
  EXPECT_EQ(session_.log().find("ERROR"), std::string::npos) << session_.log();
}

}  // namespace

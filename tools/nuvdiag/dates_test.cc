// nuvdiag daynum, date and expiry.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

using diag_result = diag_run_result;

// One successful command; line is the expected output without its final newline, which the test
// adds.
struct Answer {
  const char* name;
  std::vector<std::string> args;
  const char* line;
};

// Names the case in test listings.
void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }

// Day numbers count from 2000-01-01 as 0. For 2100-03-01, a hundred years hold 36500 days plus 25
// leap days, and January and February add 59, giving 36584 because 2100 is no leap year. The
// expiry argument is MMYY, and the answers are the last day of the third month after it: 1219
// gives 7395, which is 2020-03-31, and 0119 gives 7059, which is 2019-04-30.
const Answer kAnswers[] = {
    {"DaynumFirstDay", {"daynum", "2000-01-01"}, "0"},
    {"DaynumLeapDay", {"daynum", "2000-02-29"}, "59"},
    {"DaynumEndOf2000", {"daynum", "2000-12-31"}, "365"},
    {"DaynumStartOf2001", {"daynum", "2001-01-01"}, "366"},
    {"DaynumMarch2100", {"daynum", "2100-03-01"}, "36584"},
    {"DaynumLeapDay2400", {"daynum", "2400-02-29"}, "146156"},
    {"DateFirstDay", {"date", "0"}, "2000-01-01"},
    {"DateLeapDay", {"date", "59"}, "2000-02-29"},
    {"DateMarch2000", {"date", "60"}, "2000-03-01"},
    {"DateMarch2100", {"date", "36584"}, "2100-03-01"},
    {"DateLastDayNumber", {"date", "2147483647"}, "5881610-07-11"},
    {"ExpiryDecember2019", {"expiry", "1219"}, "7395"},
    {"ExpiryJanuary2019", {"expiry", "0119"}, "7059"},
    {"ExpiryOctober2019", {"expiry", "1019"}, "7335"},
};

// Holds no state; it only ties the table's type to the parameterized test.
class DiagDates : public testing::TestWithParam<Answer> {};

TEST_P(DiagDates, PrintsOneLine) {
  const diag_result r = run_nuvdiag(GetParam().args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(GetParam().line) + "\n");
  EXPECT_EQ(r.err, "");
}

// The name field becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, DiagDates, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// No output is stored, since every refusal expects the same: status 2, nothing on standard output
// and a message on standard error.
struct Refusal {
  const char* name;
  std::vector<std::string> args;
};

// Names the case in test listings.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Several entries sit just beyond an accepted value: 2100-02-29 fails although 2400-02-29 is
// valid, 1999-12-31 is the day before number 0, and 2147483648 is one more than the last day
// number accepted above.
const Refusal kRefusals[] = {
    {"DaynumNoArgument", {"daynum"}},
    {"DaynumTwoArguments", {"daynum", "2000-01-01", "2000-01-02"}},
    {"DaynumBefore2000", {"daynum", "1999-12-31"}},
    {"DaynumMonth13", {"daynum", "2020-13-01"}},
    {"DaynumFeb29NotLeap", {"daynum", "2100-02-29"}},
    {"DaynumShortMonth", {"daynum", "2020-1-01"}},
    {"DaynumSlashes", {"daynum", "2020/01/01"}},
    {"DaynumEmpty", {"daynum", ""}},
    {"DateNoArgument", {"date"}},
    {"DateNegative", {"date", "-1"}},
    {"DateNotANumber", {"date", "abc"}},
    {"DateTrailingText", {"date", "12x"}},
    {"DatePastTheRange", {"date", "2147483648"}},
    {"DateEmpty", {"date", ""}},
    {"ExpiryMonth13", {"expiry", "1319"}},
    {"ExpiryMonth00", {"expiry", "0019"}},
    {"ExpiryThreeDigits", {"expiry", "121"}},
    {"ExpiryFiveDigits", {"expiry", "12190"}},
    {"ExpiryNoArgument", {"expiry"}},
};

class DiagDatesRefuse : public testing::TestWithParam<Refusal> {};

// The expected prefix is built from the first argument, so each entry must hold at least the
// command name.
TEST_P(DiagDatesRefuse, ExitsTwoWithAMessageOnStandardError) {
  const diag_result r = run_nuvdiag(GetParam().args);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("nuvdiag " + GetParam().args[0] + ": ", 0), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Arguments, DiagDatesRefuse, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

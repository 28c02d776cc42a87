// nuvdiag checkdigit, dpc, casslog and dpvfoot from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

using Answer = diag_answer;

// Runs the four subcommands through table rows of name, arguments, exit status and exact output,
// each row becoming its own test that hands its case to the shared checker. A separate test looks
// for their usage texts in the help output.
class DiagCass : public testing::TestWithParam<Answer> {};

TEST_P(DiagCass, PrintsOneLine) {
  expect_diag_answer(GetParam());
}

// A log of one token scored 100 with flag 55, penalty 8 and bonus 13.
const std::string kLog = std::string("01") + "64" + "00" + "05" + "0A" + "000000000000800000" +
                         "000100000000000000" + "0020" + "<<USAGE\x1D" + "OK>>";

// Bad arguments give status 2 with empty output, while a corrupt log gives 1 and still prints its
// report. Check digits bring the digit sum to a multiple of 10: 12345 sums to 15, so 5. kLog must
// stay defined above this table, which reads it during initialisation. The literal after \x1E is
// split because the escape would otherwise swallow the B as another hex digit.
const Answer kAnswers[] = {
    {"CheckDigitFull", {"checkdigit", "12345678901"}, 0, "4\n"},
    {"CheckDigitZip4", {"checkdigit", "123456789"}, 0, "5\n"},
    {"CheckDigitZip", {"checkdigit", "12345"}, 0, "5\n"},
    {"CheckDigitWrongLength", {"checkdigit", "1234"}, 2, ""},
    {"CheckDigitNotDigits", {"checkdigit", "12a45"}, 2, ""},
    {"CheckDigitNoArgument", {"checkdigit"}, 2, ""},
    {"DpcPrimary", {"dpc", "123"}, 0, "23\n"},
    {"DpcFraction", {"dpc", "12 1/2"}, 0, "12\n"},
    {"DpcSecondary", {"dpc", "123", "2005"}, 0, "23\t05\t5\n"},
    {"DpcEmptySecondary", {"dpc", "1", ""}, 0, "01\t99\t6\n"},
    {"DpcTooMany", {"dpc", "1", "2", "3"}, 2, ""},
    {"CassLogDiagnosticsOnly",
     {"casslog",
      "<<A\x1E"
      "B>>"},
     0,
     "ZIP+4 verification not attempted\\nA\\nB\n"},
    {"CassLogFull",
     {"casslog", kLog},
     0,
     "REL(105):\\n\\tTOKEN 1 (100)\\n(100 / 1 = 100) - (PENALTIES = 5) + (BONUSES = 10)\\n"
     "\\nFLAGS:\\t\\n\\tSTOP: STANDALONE \\x91"
     "BUZON\\x92 IN PUERTO RICO"
     "\\n\\nPENALTIES = (5):\\n\\tCITY CHANGE (5)"
     "\\n\\nBONUSES = (10):\\n\\tPERFECT ADDRESS BONUS (5)"
     "\\nUSAGE\\tOK\n"},
    {"CassLogEmpty", {"casslog", ""}, 0, "NO LOG DATA TO DECODE\n"},
    {"CassLogCorrupt", {"casslog", "1D00"}, 1, "CORRUPT CASS LOG: token count 29 above 28\n"},
    {"DpvFootVacantPmb", {"dpvfoot", "72", "S"}, 0, "N NAAM3\t \t \n"},
    {"DpvFootConfirmed", {"dpvfoot", "99", "S"}, 0, "YN AABB\tY\tY\n"},
    {"DpvFootMilitaryState", {"dpvfoot", "3", "S", "AE"}, 0, "Y  AAF1\t \t \n"},
    {"DpvFootUniqueZip", {"dpvfoot", "3", "S", "IL", "1"}, 0, "Y  AAU1\t \t \n"},
    {"DpvFootByteTooLarge", {"dpvfoot", "256", "S"}, 2, ""},
    {"DpvFootByteNotNumber", {"dpvfoot", "7x", "S"}, 2, ""},
    {"DpvFootLongType", {"dpvfoot", "3", "SS"}, 2, ""},
    {"DpvFootBadUnique", {"dpvfoot", "3", "S", "IL", "2"}, 2, ""},
};

// The row name becomes the test name suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, DiagCass, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiagCassHelp, ListsTheCommands) {
  const diag_run_result r = run_nuvdiag({"help"});
  ASSERT_EQ(r.exit_code, 0);
  // Matching is by substring, so "dpvfoot BYTE TYPE" still matches with its optional arguments
  // following.
  for (const char* command :
       {"checkdigit DIGITS", "dpc PRIMARY [SECONDARY]", "casslog TEXT", "dpvfoot BYTE TYPE"}) {
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
  }
}

}  // namespace

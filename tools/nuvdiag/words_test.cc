// nuvdiag metaphone, wordkey, soundkey, similarity, tokensim, parselast,
// state and zipstates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

// Runs the word and last-line commands of nuvdiag through run_nuvdiag and compares standard output
// byte for byte with a fixed table. Each row holds a test name, the command with its arguments,
// and the expected text with its tabs and line end; the parameterized test takes the rows one at a
// time and also wants exit code 0. A separate test feeds argument lists that must be refused with
// exit code 2.
struct DiagCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;
  std::string out;
};

const std::vector<DiagCase>& diag_cases() {
  // A search without a result still exits 0 and prints its empty fields, as StateNone and
  // ParseLastNoCity show. A number has no metaphone codes but does have a key: 123 prints as
  // 0000007B, its value in hex.
  static const std::vector<DiagCase> cases = {
      {"MetaphoneSmith", {"metaphone", "SMITH"}, "SM0\tXMT\t18E00000\tD8C00000\n"},
      {"MetaphoneNoAlternate", {"metaphone", "LAPS"}, "LPS\tLPS\t7A000000\t00000000\n"},
      {"MetaphoneBlankAlternate", {"metaphone", "CABRILLO"}, "KPRL\tKPR \t6AB70000\t6ABF0000\n"},
      {"MetaphoneNumber", {"metaphone", "123"}, "\t\t0000007B\t00000000\n"},
      {"MetaphoneBlanksInWord", {"metaphone", "MAIN ST"}, "MNST\tMNST\t891C0000\t00000000\n"},
      {"WordKeyFraction", {"wordkey", "1/2"}, "32766\n"},
      {"WordKeyNumber", {"wordkey", "12B"}, "-12\n"},
      {"WordKeyLetters", {"wordkey", "ABLE"}, "896\n"},
      {"SoundKey", {"soundkey", "HOUSE"}, "231\n"},
      {"Similarity", {"similarity", "MAIN", "MAINE"}, "77\n"},
      {"SimilarityEmpty", {"similarity", "", "MAIN"}, "0\n"},
      {"TokenSimilarity", {"tokensim", "N MAIN ST", "N MAIN ST"}, "100\n"},
      {"TokenSimilarityCount", {"tokensim", "N MAIN ST", "MAIN ST"}, "0\n"},
      {"TokenSimilarityRequired", {"tokensim", "N MAIN ST", "N MAIN ST", "AVE"}, "-1\n"},
      {"ParseLast", {"parselast", "SAN JUAN PR 00926-1234"}, "1\tSAN JUAN\tPR\t00926\t1234\n"},
      {"ParseLastTrailingBlanks", {"parselast", "NEW YORK NY    "}, "1\tNEW YORK\tNY\t\t\n"},
      {"ParseLastNoCity", {"parselast", "NY 10001"}, "0\t\t\t\t\n"},
      {"StateName", {"state", "NEW YORK"}, "NY\t0\t100\n"},
      {"StateAlternate", {"state", "FLA"}, "FL\t20\t90\n"},
      {"StateWordWithoutCode", {"state", "YORK"}, "\t\t100\n"},
      {"StateSoundsLikeName", {"state", "TX"}, "TX\t42\t80\n"},  // TX keys as TEXAS
      {"StateCode", {"state", "WV"}, "WV\t16\t\n"},
      {"StateNone", {"state", "ZZZ"}, "\t\t\n"},
      {"ZipStates", {"zipstates", "005"}, "NY\tPR\tVI\n"},
      {"ZipStatesOne", {"zipstates", "100"}, "NY\n"},
      {"ZipStatesPacific", {"zipstates", "969"}, "CA\tAP\tHI\tAS\tGU\tPW\tFM\tMP\tMH\n"},
  };
  return cases;
}

class NuvdiagWords : public testing::TestWithParam<DiagCase> {};

TEST_P(NuvdiagWords, PrintsOneLine) {
  const DiagCase& c = GetParam();
  const diag_run_result r = run_nuvdiag(c.args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Commands, NuvdiagWords, testing::ValuesIn(diag_cases()),
                         [](const auto& info) { return info.param.name; });

// A plain test beside the fixture of the same name; the table's tests run under the prefix
// Commands/, which keeps the two suites apart.
TEST(NuvdiagWords, BadArgumentsExitWith2) {
  // Too few or too many arguments, and for zipstates also a prefix that is too short, too long or
  // not all digits.
  const std::vector<std::vector<std::string>> bad = {
      {"metaphone"},          {"metaphone", "A", "B"}, {"similarity", "A"}, {"tokensim", "A"},
      {"parselast"},          {"state"},               {"zipstates", "1"},  {"zipstates", "12A"},
      {"zipstates", "123456"}, {"wordkey"},            {"soundkey", "A", "B"},
  };
  for (const auto& args : bad) {
    const diag_run_result r = run_nuvdiag(args);
    // args[0] labels a failure, so no list in the table may be empty.
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err, "") << args[0];
  }
}

}  // namespace

// nuvdiag namescore: the name word score of a name against an address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

// Checks the score that namescore gives a name against the tokens of an address, together with the
// token range and the words it reports. answer() builds the seven expected lines from the values,
// with the three word fields empty unless given, so a row states only what matters to it. The rows
// pass through one parameterised test, and a last test looks for the command in the help.
std::string answer(int score, int first, int last, int third, const std::string& first_word = "",
                   const std::string& middle = "", const std::string& last_word = "") {
  return "SCORE=" + std::to_string(score) + "\nFIRST=" + std::to_string(first) + "\nLAST=" + std::to_string(last) +
         "\nTHIRD=" + std::to_string(third) + "\nFIRST_WORD=" + first_word + "\nMIDDLE_WORDS=" + middle +
         "\nLAST_WORD=" + last_word + "\n";
}

// The number after the address is the anchor, a token number counted from 1, and an optional
// second one is the limit. For MAIN STREET with anchor 2, a limit of 2 matches only MAIN, scores
// 50 and reports STREET as LAST_WORD. Without a limit the match runs to token 3 and scores 100.
// NORTHGATE matches the two tokens NORTH GATE with a full score, and THIRD is then -1. The
// left-out article DE costs 25 points unless --pr is given.
const std::vector<diag_answer>& namescore_answers() {
  // "10 MAIN ST" has three tokens, so anchors 0 and 4 are both refused, and an empty address
  // refuses even anchor 1. A name that matches nothing is no error: it exits with 0, a score of 0
  // and -1 for both ends of the range.
  static const std::vector<diag_answer> answers = {
      {"Initials", {"namescore", "--street", "MARTIN LUTHER KING", "10 M L KING BLVD::ANYTOWN NY 12345", "4"}, 0,
       answer(80, 2, 4, 0)},
      {"LowerCaseNameAndAddress", {"namescore", "--street", "martin luther king", "10 m l king blvd", "4"}, 0,
       answer(80, 2, 4, 0)},
      {"PuertoRicoArticle",
       {"namescore", "--street", "--pr", "CALLE DE DIEGO", "10 CALLE DIEGO::SAN JUAN PR 00901", "3"}, 0,
       answer(100, 2, 3, 0, "", "DE")},
      {"ArticleWithoutPuertoRicoMode",
       {"namescore", "--street", "CALLE DE DIEGO", "10 CALLE DIEGO::SAN JUAN PR 00901", "3"}, 0,
       answer(75, 2, 3, 0, "", "DE")},
      {"JoinedTokens", {"namescore", "NORTHGATE", "10 NORTH GATE RD::ANYTOWN NY 12345", "3"}, 0,
       answer(100, 2, 3, -1)},
      {"LimitStopsTheForwardWords", {"namescore", "MAIN STREET", "10 MAIN STREET::ANYTOWN NY 12345", "2", "2"}, 0,
       answer(50, 2, 2, 0, "", "", "STREET")},
      {"LimitDefaultsToTheEndOfTheLine", {"namescore", "MAIN STREET", "10 MAIN STREET::ANYTOWN NY 12345", "2"}, 0,
       answer(100, 2, 3, 0)},
      {"NoMatch", {"namescore", "BROADWAY", "10 MAIN ST", "2"}, 0, answer(0, -1, -1, 0)},
      {"MissingAnchor", {"namescore", "MAIN", "10 MAIN ST"}, 2, ""},
      {"AnchorBeyondTheTokens", {"namescore", "MAIN", "10 MAIN ST", "4"}, 2, ""},
      {"AnchorZero", {"namescore", "MAIN", "10 MAIN ST", "0"}, 2, ""},
      {"LimitNotANumber", {"namescore", "MAIN", "10 MAIN ST", "2", "X"}, 2, ""},
      {"NoTokens", {"namescore", "MAIN", "", "1"}, 2, ""},
  };
  return answers;
}

class NuvdiagNamescore : public testing::TestWithParam<diag_answer> {};

TEST_P(NuvdiagNamescore, Answers) { expect_diag_answer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Commands, NuvdiagNamescore, testing::ValuesIn(namescore_answers()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NuvdiagNamescoreHelp, IsListed) {
  const diag_run_result r = run_nuvdiag({"help"});
  ASSERT_EQ(r.exit_code, 0);
  // The newline and two blanks tie the text to the start of a row in the command list. The options
  // are part of the match, so a change to the argument text of the command must be made here as
  // well.
  EXPECT_NE(r.out.find("\n  namescore [--street] [--pr] \"NAME\""), std::string::npos) << r.out;
}

}  // namespace

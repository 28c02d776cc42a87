// nuvdiag firmscore: the firm name score of a record's name and a request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

// SCORE stays at WORDS where META is lower (95 and 50 give 95) and rises where it is higher (97
// and 100 give 98). Equal texts score 105 with both parts left at 0. An empty request is a valid
// argument and exits 0, unlike a missing one.
const std::vector<diag_answer>& firmscore_answers() {
  static const std::vector<diag_answer> answers = {
      {"TableAbbreviation", {"firmscore", "SMITH ACCOUNTING INC", "SMITH ACCTG"}, 0, "SCORE=95 WORDS=95 META=50\n"},
      {"LowerCase", {"firmscore", "smith accounting inc", "Smith Acctg"}, 0, "SCORE=95 WORDS=95 META=50\n"},
      {"BlendedWithTheSound", {"firmscore", "BARBEQUE HOUSE", "BAR B Q HOUSE"}, 0, "SCORE=98 WORDS=97 META=100\n"},
      {"EqualTexts", {"firmscore", "ACME", "ACME"}, 0, "SCORE=105 WORDS=0 META=0\n"},
      {"BlankFirmLine", {"firmscore", "ACME", ""}, 0, "SCORE=0 WORDS=0 META=0\n"},
      {"ThousandBytes", {"firmscore", "ACME", std::string(1000, 'A')}, 0, "SCORE=0 WORDS=0 META=0\n"},
      {"OneName", {"firmscore", "ACME"}, 2, ""},
      {"ThreeNames", {"firmscore", "ACME", "ACME", "ACME"}, 2, ""},
  };
  return answers;
}

class NuvdiagFirmscore : public testing::TestWithParam<diag_answer> {};

TEST_P(NuvdiagFirmscore, Answers) { expect_diag_answer(GetParam()); }

// The row names end the test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Commands, NuvdiagFirmscore, testing::ValuesIn(firmscore_answers()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NuvdiagFirmscoreHelp, IsListed) {
  const diag_run_result r = run_nuvdiag({"help"});
  ASSERT_EQ(r.exit_code, 0);
  // The line feed and two blanks tie the match to the start of a help line, so a mention of
  // firmscore within other text does not count.
  EXPECT_NE(r.out.find("\n  firmscore \"RECORD\" \"REQUEST\""), std::string::npos) << r.out;
}

}  // namespace

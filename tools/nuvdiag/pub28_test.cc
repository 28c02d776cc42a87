// nuvdiag pub28.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/nuvdiag/diag_run.h"

namespace {

struct DiagCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;
};

const std::vector<DiagCase>& diag_cases() {
  static const std::vector<DiagCase> cases = {
      {"Suffix", {"pub28", "AVENU"}, "AVE\tS\t3\n"},
      {"UnitWithoutNumber", {"pub28", "OFFICE"}, "OFC*\tX\t4\n"},
      {"Ordinal", {"pub28", "3RD"}, "THIRD\tC\t5\n"},
      {"Directional", {"pub28", "NO"}, "N\tD\t1\n"},
      {"MisspeltSuffix", {"pub28", "BOULEVRD"}, "BLVD\tS\t4\n"},
      {"MisspeltSuffixWithoutSoundFlag", {"pub28", "BOULEVRD", "30"}, "\t\t0\n"},
      {"TableNotAskedFor", {"pub28", "AVENU", "4"}, "\t\t0\n"},
      {"NotAWord", {"pub28", "MAIN"}, "\t\t0\n"},
      {"TypingSlipMended", {"pub28", "CAUSWA"}, "CSWY\tS\t4\n"},
  };
  return cases;
}

class NuvdiagPub28 : public testing::TestWithParam<DiagCase> {};

TEST_P(NuvdiagPub28, PrintsOneLine) {
  const DiagCase& c = GetParam();
  const diag_run_result r = run_nuvdiag(c.args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Commands, NuvdiagPub28, testing::ValuesIn(diag_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(NuvdiagPub28, BadArgumentsExitWith2) {
  const std::vector<std::vector<std::string>> bad = {
      {"pub28"}, {"pub28", "A", "2", "3"}, {"pub28", "A", "X"}, {"pub28", "A", "32"}, {"pub28", "A", "-1"},
  };
  for (const auto& args : bad) {
    const diag_run_result r = run_nuvdiag(args);
    EXPECT_EQ(r.exit_code, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

}  // namespace

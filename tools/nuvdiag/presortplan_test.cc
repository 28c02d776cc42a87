// nuvdiag presortplan: the report of a configuration file, the fatal
// result, and the override applied first.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

struct plan_answer {
  const char* name;
  const char* config;
  int exit_code;
  const char* out;
};

const plan_answer kAnswers[] = {
    {"ThicknessGivesPerTray", "CLASS=FCM_LTRS\nTHICKNESS=0.009\nHEIGHT=4.0\nWIDTH=9.0\n", 0,
     "FCM Letter\n"
     "weight 0.0625 lbs. is OK\n"
     "height 4.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "WARNING: unspecified pcs per 2-ft tray set to 2333\n"
     "thickness 0.0090 inches is OK\n"
     "result=0\n"},
    {"HeavyLetterIsFatal", "CLASS=STD_LTRS\nWSP_LBS=0.2189\nPER_TRAY=500\nHEIGHT=4.0\nWIDTH=9.0\n", 1,
     "STD Letter\n"
     "ERROR: weight 0.2189 lbs. greater than letter maximum 0.2188 lbs. / 3.5 ozs.\n"
     "height 4.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "pcs per 2-ft tray 500 is OK\n"
     "result=101\n"},
    {"OverrideFourSeparators", "CLASS=FCM_LTRS\nPRESORT_OVERRIDE=N::1::2::3::4\n", 1, ""},
};

class NuvdiagPresortPlan : public testing::TestWithParam<plan_answer> {};

TEST_P(NuvdiagPresortPlan, Answers) {
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("config.svc"), GetParam().config);
  const diag_run_result r = run_nuvdiag({"presortplan", dir.file("config.svc")});
  EXPECT_EQ(r.exit_code, GetParam().exit_code) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Configs, NuvdiagPresortPlan, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// nuvdiag job against the argument-echoing stand-in installed as the batch
// programs of a temporary install root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// Runs the job command of nuvdiag with an echo program copied in as bin/ovsvc and bin/ovddup, so
// the expected text shows exactly which arguments the batch program was started with. A fresh
// fixture per row builds the bin and log folders before the command starts, and NUV_ROOT points
// the command at them. Each row of kAnswers gives the arguments, exit code and printed text, which
// expect_diag_answer takes together.
class DiagJob : public testing::TestWithParam<diag_answer> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("bin"));
    std::filesystem::create_directories(dir_.file("log"));
    for (const char* name : {"ovsvc", "ovddup"}) {
      std::filesystem::copy_file(JOB_ECHO_PROGRAM, dir_.file(std::string("bin/") + name));
    }
  }
  nuvtest::temp_dir dir_;
  // Must stay below dir_: members are built in declaration order and this one reads dir_.path().
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
  nuvtest::scoped_env run_{"NUV_RUN", ""};
};

// The ddup row counts four arguments although its path holds a blank, so the path arrives whole.
// The svc row turns seven values into seven option pairs, 14 arguments, with -o 9 moved ahead of
// -s and -t. Exit code 1 comes with a printed rc, while wrong arguments give 2 and print nothing.
const diag_answer kAnswers[] = {
    {"ddup_level",
     {"job", "ddup", "2", "/jobs/my job"},
     0,
     "-wait- ARGC 4\n-wait- -j\n-wait- /jobs/my job\n-wait- -s\n-wait- 2\n-done- \n"},
    {"svc",
     {"job", "svc", "acct", "/d/a.ovd", "/d/in.csv", "/jobs/7", "s1", "2", "9"},
     0,
     "-wait- ARGC 14\n-wait- -a\n-wait- acct\n-wait- -d\n-wait- /d/a.ovd\n-wait- -i\n-wait- /d/in.csv\n"
     "-wait- -j\n-wait- /jobs/7\n-wait- -o\n-wait- 9\n-wait- -s\n-wait- s1\n-wait- -t\n-wait- 2\n-done- \n"},
    {"refused_path", {"job", "ddup", "0", "/jobs/a&b"}, 1, "rc=-2 ERROR: refused character in an argument\n"},
    {"bad_threads", {"job", "svc", "a", "d", "i", "j", "s", "x", "9"}, 2, ""},
    {"unknown_kind", {"job", "sort", "x"}, 2, ""},
};

TEST_P(DiagJob, PrintsEveryMessage) { expect_diag_answer(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Runs, DiagJob, testing::ValuesIn(kAnswers),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

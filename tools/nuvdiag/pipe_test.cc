// nuvdiag pipe against the program shell's test program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

struct PipeCase {
  const char* name;
  std::vector<std::string> program_args;
  int exit_code;
  std::string out;
};

class DiagPipe : public testing::TestWithParam<PipeCase> {
 protected:
  nuvtest::temp_dir dir_;
};

// Messages print one per line until the last one; the exit code is the
// program's.
TEST_P(DiagPipe, PrintsMessagesAndReturnsTheExitCode) {
  const PipeCase& c = GetParam();
  ASSERT_EQ(mkdir(dir_.file("log").c_str(), 0755), 0);
  nuvtest::scoped_env run("NUV_RUN", dir_.path());
  nuvtest::scoped_env root("NUV_ROOT", dir_.path());
  std::vector<std::string> args = {"pipe", "tp", "--", SHELL_TEST_PROGRAM, "-p", "tp"};
  args.insert(args.end(), c.program_args.begin(), c.program_args.end());
  const diag_run_result r = run_nuvdiag(args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_EQ(r.out, c.out);
}

const PipeCase kPipeCases[] = {
    {"Done", {"-m", "1", "-m", "-wait- x", "-m", "-done- 7", "-e", "x"}, 0, "1\n-wait- x\n-done- 7\n"},
    {"Abort", {"-m", "-abort- Network Failure", "-e", "a"}, 1, "-abort- Network Failure\n"},
    {"CrashBreaksThePipe", {"-m", "2", "-e", "s"}, 1, "2\n"},
    {"NeverConnects", {"-q"}, 1, ""},
    {"BlanksStayInOneArgument", {"-m", "a b; c", "-e", "x"}, 0, "a b; c\n"},
};
INSTANTIATE_TEST_SUITE_P(Programs, DiagPipe, testing::ValuesIn(kPipeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DiagPipeArguments, Refused) {
  EXPECT_EQ(run_nuvdiag({"pipe", "tp", "true"}).exit_code, 2);
  nuvtest::temp_dir dir;
  nuvtest::scoped_env run("NUV_RUN", dir.path());
  EXPECT_EQ(run_nuvdiag({"pipe", "tp", "--", "/nonexistent/program"}).exit_code, 127);
}

}  // namespace

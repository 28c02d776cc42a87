#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/fault.h"

namespace {

// The session id of a running process (field 6 of /proc/PID/stat).
pid_t session_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0;
  rest >> state >> ppid >> pgrp >> session;
  return pid_t(session);
}

std::string environment_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child that runs until it is killed; the test ends it.
class RunningChild : public testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      platform::program_end end;
      (void)platform::wait_program(pid_, &end);
    }
  }
  pid_t pid_ = -1;
};

TEST_F(RunningChild, StartsInASessionOfItsOwnWithTheExtraEnvironment) {
  pid_ = platform::start_program({"sleep", "30"}, {"NUV_RUN=/x/run", "PATH=/usr/bin:/bin"});
  ASSERT_GT(pid_, 0) << errno;
  platform::program_end end;
  ASSERT_EQ(platform::wait_program_for(pid_, 1000, &end), 0);
  EXPECT_EQ(session_of(pid_), pid_);
  // The environment reads empty until the program's start has completed,
  // which a loaded machine can delay: look until it is there (5 s at most).
  std::string env;
  for (int tries = 0; tries < 5000 && env.find("NUV_RUN=") == std::string::npos; ++tries) {
    if (tries > 0) usleep(1000);
    env = std::string(1, '\0') + environment_of(pid_);
  }
  EXPECT_NE(env.find(std::string("NUV_RUN=/x/run\0", 15)), std::string::npos);
  // The replaced variable appears once, with its new value.
  const std::string entry = std::string("\0PATH=", 6);
  EXPECT_EQ(env.find(entry), env.rfind(entry));
  EXPECT_NE(env.find(entry + "/usr/bin:/bin"), std::string::npos);
}

TEST_F(RunningChild, KilledChildEndsBySignal) {
  pid_ = platform::start_program({"sleep", "30"});
  ASSERT_GT(pid_, 0);
  ASSERT_EQ(kill(pid_, SIGKILL), 0);
  platform::program_end end;
  ASSERT_TRUE(platform::wait_program(pid_, &end));
  pid_ = -1;
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.code, SIGKILL);
}

struct ExitCase {
  const char* name;
  std::vector<std::string> argv;
  int code;
};
class ProgramExit : public testing::TestWithParam<ExitCase> {};

// Arguments reach the program unchanged: no shell splits or expands them.
TEST_P(ProgramExit, ArgumentsPassAsGiven) {
  const ExitCase& c = GetParam();
  const pid_t pid = platform::start_program(c.argv);
  ASSERT_GT(pid, 0);
  platform::program_end end;
  ASSERT_TRUE(platform::wait_program(pid, &end));
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, c.code);
  EXPECT_EQ(platform::run_program(c.argv), c.code);
}
const ExitCase kExitCases[] = {
    {"Semicolon", {"test", "a;b", "=", "a;b"}, 0},
    {"Substitution", {"test", "$(echo x)", "=", "$(echo x)"}, 0},
    {"Blank", {"test", "a b", "=", "a"}, 1},
    {"Status", {"false"}, 1},
};
INSTANTIATE_TEST_SUITE_P(Argv, ProgramExit, testing::ValuesIn(kExitCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A descriptor opened without close-on-exec elsewhere in the process does
// not reach the started program.
TEST(StartProgram, NoDescriptorLeaksIntoTheChild) {
  const int fd = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(fd, 3);
  const std::string proc_fd = "/proc/self/fd/" + std::to_string(fd);
  const pid_t pid = platform::start_program({"test", "-e", proc_fd});
  ASSERT_GT(pid, 0);
  platform::program_end end;
  ASSERT_TRUE(platform::wait_program(pid, &end));
  close(fd);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1) << "descriptor " << fd << " reached the child";
}

TEST(StartProgram, Failures) {
  EXPECT_EQ(platform::start_program({}), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(platform::start_program({"/nonexistent/program"}), -1);
  EXPECT_EQ(errno, ENOENT);
  platform::scoped_fault fault(platform::sys_op::spawn, 1, EAGAIN);
  EXPECT_EQ(platform::start_program({"true"}), -1);
  EXPECT_EQ(errno, EAGAIN);
}

TEST(PollProgram, NotAChild) {
  platform::program_end end;
  EXPECT_EQ(platform::poll_program(1, &end), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace

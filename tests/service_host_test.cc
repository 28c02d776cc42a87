// nuvsvcd on an engine library made for the test (fake_engine.cc): a stop
// signal ends the server normally, a failed start is reported with its
// step and status, a server that does not stop in time is ended at once
// after PanicStop, and a missing library is a loading error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

namespace {

const std::string kHost = NUVSVCD_PATH;
const std::string kEngine = FAKE_ENGINE_PATH;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Waits (a hang guard, not a timing test) until `done` holds; false when it
// never did within 20 s.
template <typename F>
bool eventually(F done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    usleep(10000);
  }
  return false;
}

class ServiceHost : public testing::Test {
 protected:
  // Starts nuvsvcd with the configuration word and extra arguments; its
  // stderr goes to the file "stderr" of the folder.
  pid_t start(const std::string& word, std::vector<std::string> extra = {}) {
    const std::string config = dir_.file("config.svc");
    std::ofstream(config) << word << '\n';
    std::vector<std::string> args = {kHost};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(config);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, kHost.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // The exit status of pid, -1 when it did not end or ended by a signal.
  static int status_of(pid_t pid) {
    int status = 0;
    pid_t ended = 0;
    if (!eventually([&] { return (ended = waitpid(pid, &status, WNOHANG)) != 0; })) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string error_text() const { return nuvtest::read_file(dir_.file("stderr")); }

  nuvtest::temp_dir dir_;
  nuvtest::scoped_env marks_{"FAKE_ENGINE_DIR", dir_.path()};
};

TEST_F(ServiceHost, StopSignalsEndTheServerNormally) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::remove(dir_.file("ready").c_str());
    std::remove(dir_.file("stopped").c_str());
    const pid_t pid = start("serve", {"--engine", kEngine});
    ASSERT_TRUE(eventually([&] { return exists(dir_.file("ready")); })) << error_text();
    kill(pid, signal);
    EXPECT_EQ(status_of(pid), 0) << error_text();
    EXPECT_TRUE(exists(dir_.file("stopped")));
    EXPECT_FALSE(exists(dir_.file("panic")));
  }
}

TEST_F(ServiceHost, FailedStartGivesItsStatusAndStep) {
  const pid_t pid = start("fail", {"--engine", kEngine});
  EXPECT_EQ(status_of(pid), 256 - 5);
  EXPECT_EQ(error_text(), "nuvsvcd: svc_start() host=localhost port=7500\n");
}

TEST_F(ServiceHost, ServerNotStoppingInTimeIsEndedAfterPanicStop) {
  const pid_t pid = start("stuck", {"--engine", kEngine, "--stop-seconds", "1"});
  ASSERT_TRUE(eventually([&] { return exists(dir_.file("ready")); })) << error_text();
  kill(pid, SIGTERM);
  EXPECT_EQ(status_of(pid), 1);
  EXPECT_TRUE(exists(dir_.file("panic")));
}

TEST_F(ServiceHost, UsageAndLoadingErrors) {
  EXPECT_EQ(status_of(start("serve", {"--engine", dir_.file("missing.so")})), 2);
  EXPECT_NE(error_text().find("missing.so"), std::string::npos) << error_text();
  EXPECT_EQ(status_of(start("serve", {"--stop-seconds", "0"})), 2);
}

}  // namespace

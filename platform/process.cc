/*
 * Starts child processes with posix_spawnp and collects how they end through waitpid. Both
 * starting functions go through one spawn helper, which builds the argument and environment
 * arrays; run_program also waits, while start_program hands the pid back for the caller to wait
 * on. The waiting functions share one decoding of the status, and a successful wait reaps the
 * child, so its end can be collected only once.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/fault.h"

extern char** environ;

namespace platform {
namespace {

// The environment of this process with `extra` set over it.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) {
      // The '=' must stand right after the name: for PATH (4 characters), "PATH=/bin" matches at
      // index 4, while "PATHS=/x" has an S there and leaves PATH alone.
      if (x.size() > name.size() && x[name.size()] == '=' && x.compare(0, name.size(), name) == 0) replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The result borrows the characters of `texts`, which must stay alive and unchanged while it is
// used. posix_spawnp needs the null pointer at the end to find where the list stops.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

program_end decode_status(int status) {
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env, bool new_session) {
  if (argv.empty() || argv[0].empty()) {
    errno = EINVAL;
    return -1;
  }
  if (fault_fires(sys_op::spawn)) return -1;
  const std::vector<std::string> env = merged_environment(extra_env);
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (new_session) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno, so it is copied there, after
  // the destroy calls, which could otherwise disturb it.
  if (rc != 0) {
    errno = rc;
    return -1;
  }
  return pid;
}

}  // namespace

int run_program(const std::vector<std::string>& argv) noexcept {
  const pid_t pid = spawn(argv, {}, false);
  if (pid < 0) return -1;
  program_end end;
  if (!wait_program(pid, &end)) return -1;
  if (!end.exited) {
    errno = EINTR;
    return -1;
  }
  return end.code;
}

pid_t start_program(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) noexcept {
  return spawn(argv, extra_env, true);
}

bool wait_program(pid_t pid, program_end* end) noexcept {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  *end = decode_status(status);
  return true;
}

int poll_program(pid_t pid, program_end* end) noexcept {
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(pid, &status, WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return -1;
  if (rc == 0) return 0;
  *end = decode_status(status);
  return 1;
}

int wait_program_for(pid_t pid, std::int64_t timeout_us, program_end* end) noexcept {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout_us < 0 ? 0 : timeout_us);
  for (;;) {
    const int rc = poll_program(pid, end);
    // Looking before testing the deadline means that even a time-out of 0 looks once.
    if (rc != 0 || std::chrono::steady_clock::now() >= deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace platform

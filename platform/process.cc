#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/fault.h"

extern char** environ;

namespace platform {

int run_program(const std::vector<std::string>& argv) noexcept {
  if (argv.empty() || argv[0].empty()) {
    errno = EINVAL;
    return -1;
  }
  if (fault_fires(sys_op::spawn)) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    errno = rc;
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) {
    errno = EINTR;
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace platform

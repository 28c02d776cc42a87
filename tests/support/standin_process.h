// Test helper: a stand-in (tools/standin) or another helper program
// started for a test and killed at its end. Header only; its users link
// the platform layer.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_support.h"

namespace nuvtest {

// A started helper process, killed at the end of the test.
struct child {
  pid_t pid = -1;
  void kill_now(int sig = SIGKILL) {
    if (pid <= 0) return;
    ::kill(pid, sig);
    platform::program_end end;
    (void)platform::wait_program(pid, &end);
    pid = -1;
  }
  ~child() { kill_now(); }
};

// Starts `program` ARGS --port-file PORT_FILE into *c and returns the port
// it listens on, read from the port file (written aside and renamed once it
// listens); -1 when the program does not start or never writes the file.
inline int start_standin(const std::string& program, const std::vector<std::string>& args,
                         const std::string& port_file, child* c) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--port-file", port_file});
  c->pid = platform::start_program(argv);
  if (c->pid <= 0) return -1;
  for (int i = 0; i < 10000 && ::access(port_file.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::string port = read_file(port_file);
  return port.empty() ? -1 : std::stoi(port);
}

}  // namespace nuvtest

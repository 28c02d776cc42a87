// nuvdiag pipe NAME -- PROGRAM ARGS...: listens on the message pipe NAME
// and starts PROGRAM with ARGS (an argument vector, no shell), as the list
// library starts a batch program. Prints each message on its own line as it
// arrives, flushed, until "-done-", "-abort-" or the program's end of the
// pipe; then exits with the program's exit code.
//
// Exit status: the program's; 128 + N when signal N ended it (as shells
// report it); 127 when it cannot be started; 1 when NAME cannot be listened
// on; 2 for bad arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "platform/message_pipe.h"
#include "platform/process.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::int64_t kAcceptSliceUs = 20'000;

bool is_last_message(std::string_view m) { return m.starts_with("-done-") || m.starts_with("-abort-"); }

// Waits for the program to connect; -1 when it ended first.
int accept_while_running(int listener, pid_t pid, platform::program_end* end, bool* ended) {
  *ended = false;
  for (;;) {
    const int conn = platform::pipe_accept(listener, kAcceptSliceUs);
    if (conn >= 0) return conn;
    if (errno != ETIMEDOUT) return -1;
    const int state = platform::poll_program(pid, end);
    if (state != 0) {
      *ended = state == 1;
      return -1;
    }
  }
}

void print_messages(int conn) {
  std::string message;
  for (;;) {
    const int got = platform::pipe_receive(conn, &message, -1);
    if (got == 0) return;
    if (got < 0 && errno != EBADMSG) return;
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    if (got > 0 && is_last_message(message)) return;
  }
}

int run_pipe(const std::vector<std::string_view>& args) {
  if (args.size() < 3 || args[1] != "--") return diag_usage_error("pipe", "expects NAME -- PROGRAM [ARGS...]");
  const std::string path = nuv_run_path(args[0]);
  const int listener = platform::pipe_listen(path);
  if (listener < 0) {
    std::fprintf(stderr, "nuvdiag pipe: listen(%s): %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  const std::vector<std::string> argv(args.begin() + 2, args.end());
  const pid_t pid = platform::start_program(argv);
  if (pid < 0) {
    std::fprintf(stderr, "nuvdiag pipe: start(%s): %s\n", argv[0].c_str(), std::strerror(errno));
    platform::pipe_close(listener);
    return 127;
  }
  platform::program_end end;
  bool ended = false;
  const int conn = accept_while_running(listener, pid, &end, &ended);
  platform::pipe_close(listener);
  if (conn >= 0) print_messages(conn);
  platform::pipe_close(conn);
  if (!ended && !platform::wait_program(pid, &end)) return 1;
  return end.exited ? end.code : 128 + end.code;
}

}  // namespace

NUVDIAG_COMMAND("pipe", "NAME -- PROGRAM [ARGS...]", "start a batch program and print its pipe messages", &run_pipe);

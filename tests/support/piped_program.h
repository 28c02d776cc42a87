// Test helper: the listening end of a batch program's message pipe.
// Header only; its users link the platform layer.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"

namespace nuvtest {

// Accepts the connection of the started program `pid` on `listener`,
// collects its messages up to its last ("-done-..." or "-abort-...", or the
// pipe's close), passing each to on_message when given, closes both pipe
// ends and waits for the program's end in *end. A program that ends before
// it connects sends nothing.
inline std::vector<std::string> collect_pipe_messages(
    int listener, pid_t pid, platform::program_end* end,
    const std::function<void(const std::string&)>& on_message = nullptr) {
  std::vector<std::string> messages;
  int conn = -1;
  bool ended = false;
  while (conn < 0 && !ended) {
    conn = platform::pipe_accept(listener, 20'000);
    if (conn < 0) ended = platform::poll_program(pid, end) == 1;
    // A program that connected, wrote and ended between the two calls is
    // still waiting in the listener's queue.
    if (ended) conn = platform::pipe_accept(listener, 0);
  }
  for (std::string m; conn >= 0 && platform::pipe_receive(conn, &m, 120'000'000) == 1;) {
    messages.push_back(m);
    if (on_message) on_message(m);
    if (m.starts_with("-done-") || m.starts_with("-abort-")) break;
  }
  platform::pipe_close(conn);
  platform::pipe_close(listener);
  if (!ended) {
    EXPECT_TRUE(platform::wait_program(pid, end));
  }
  return messages;
}

}  // namespace nuvtest

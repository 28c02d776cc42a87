// Starting programs through the platform layer.
//
// A program is started with posix_spawn from an argument vector: no shell
// reads it, so blanks, quotes and semicolons in an argument stay inside that
// argument. The child inherits standard input, output and error and no
// other descriptor: every descriptor the platform layer opens is
// close-on-exec, and the child closes any other from 3 up before it runs
// the program, so a descriptor opened elsewhere without the flag leaks
// nowhere either.
//
// Counts as sys_op::spawn for fault injection (platform/fault.h): an armed
// failure returns -1 with the armed errno and starts nothing.
//
// Thread-safety: may be called from any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (looked up in PATH when it holds no slash) with the
// arguments argv[1..], waits for it and returns its exit status (0 to 255).
// Returns -1 with errno when argv is empty, when the program cannot be
// started, or when it did not exit normally (ended by a signal: errno
// EINTR).
int run_program(const std::vector<std::string>& argv) noexcept;

// Starts argv as run_program does, in a session of its own (so a signal to
// the starter's terminal or process group does not reach it), with the
// environment of this process plus `extra_env` ("NAME=value" entries, which
// replace a variable of the same name). Does not wait. Returns the child's
// pid, or -1 with errno (EINVAL for an empty argv).
pid_t start_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& extra_env = {}) noexcept;

// How a started program ended.
struct program_end {
  bool exited = false;  // true: it exited with `code`; false: a signal ended it
  int code = 0;         // exit status, or the number of the signal
};

// Waits for the started program pid to end. Returns true with *end filled,
// or false with errno (ECHILD when pid is not a child of this process).
[[nodiscard]] bool wait_program(pid_t pid, program_end* end) noexcept;

// Looks whether pid has ended, without waiting. Returns 1 with *end filled
// when it has (it is then reaped), 0 while it runs, -1 with errno.
int poll_program(pid_t pid, program_end* end) noexcept;

// Waits up to timeout_us for pid to end, looking every millisecond.
// Returns as poll_program does; 0 when it still runs at the end.
int wait_program_for(pid_t pid, std::int64_t timeout_us, program_end* end) noexcept;

}  // namespace platform

// Starting programs through the platform layer.
//
// A program is started with posix_spawn from an argument vector: no shell
// reads it, so blanks, quotes and semicolons in an argument stay inside that
// argument. The child inherits no descriptor of ours beyond standard input,
// output and error, because every descriptor the platform layer opens is
// close-on-exec.
//
// Counts as sys_op::spawn for fault injection (platform/fault.h): an armed
// failure returns -1 with the armed errno and starts nothing.
//
// Thread-safety: may be called from any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (looked up in PATH when it holds no slash) with the
// arguments argv[1..], waits for it and returns its exit status (0 to 255).
// Returns -1 with errno when argv is empty, when the program cannot be
// started, or when it did not exit normally (ended by a signal: errno
// EINTR).
int run_program(const std::vector<std::string>& argv) noexcept;

}  // namespace platform

// Signal handling of the batch programs.
//
//   | signals          | how                                               |
//   |------------------|---------------------------------------------------|
//   | INT, TERM        | blocked in every thread; one thread waits for them|
//   |                  | and ends the program: sends "-abort- signal_trap  |
//   |                  | signal=(N)" when the pipe is open, then           |
//   |                  | pgm_exit("signal_trap", "signal=(N)"), cleanup    |
//   |                  | included, exit code 1                             |
//   | SEGV, FPE, ILL,  | a handler writes one fixed log line with          |
//   | ABRT, BUS        | async-signal-safe calls, empties the registered   |
//   |                  | output file through its descriptor and _exit(1)   |
//   | PIPE             | ignored: a send to a reader that has gone fails   |
//   |                  | with EPIPE instead                                |
//
// The fixed crash line, appended to the log file:
//   "NAME -- Abnormal Shutdown signal_trap signal=(N)"
//
// Thread-safety: install_signal_trap runs in the main thread before any
// other thread starts (threads inherit the blocked set). The other calls
// may come from any thread.
#pragma once

namespace shell {

// Installs the handling above. Returns false with errno when the waiting
// thread cannot be started (the program then ends through its start-up
// failure path).
[[nodiscard]] bool install_signal_trap();

// The log file the crash line goes to; call after every NUVLogInit (the
// path is copied, so the handler reads no object that may change).
void set_crash_log(const char* path);

// The descriptor of the output file that a crash empties (-1: none).
// Registered once the workers run, so a crash leaves no half-written list.
void set_crash_truncate_fd(int fd);

}  // namespace shell

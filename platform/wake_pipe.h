// A wake pipe: a thread that waits on a socket also waits on the pipe's
// read end (wait_socket_or_wake, platform/net.h), so another thread or a
// signal handler can cut its wait short by writing one byte.
//
// Both ends are non-blocking and close-on-exec. A pipe that is to be
// signalled from a signal handler is never closed: a handler could
// otherwise write to a descriptor number that was given to something else.
//
// Thread-safety: signal_wake_pipe may be called from any thread and from a
// signal handler; drain_wake_pipe from the waiting thread.
#pragma once

namespace platform {

struct wake_pipe {
  int read_fd = -1;
  int write_fd = -1;
};

// Opens a pipe. Returns true with both ends set, or false with errno (ends
// left -1). Fault injection: sys_op::open.
bool open_wake_pipe(wake_pipe* pipe) noexcept;

// Writes one byte to write_fd (a full pipe is already awake). Ignores a
// negative descriptor and keeps errno. Async-signal-safe.
void signal_wake_pipe(int write_fd) noexcept;

// Reads every byte waiting in read_fd, so the next wait blocks again.
void drain_wake_pipe(int read_fd) noexcept;

}  // namespace platform

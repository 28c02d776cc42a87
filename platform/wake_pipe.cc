/*
 * Creates a pipe whose ends never block, writes single bytes to wake a waiter and empties it again
 * after the wait.
 */
#include "platform/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault.h"

namespace platform {

bool open_wake_pipe(wake_pipe* pipe) noexcept {
  if (fault_fires(sys_op::open)) return false;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  pipe->read_fd = fds[0];
  pipe->write_fd = fds[1];
  return true;
}

void signal_wake_pipe(int write_fd) noexcept {
  if (write_fd < 0) return;
  const int saved = errno;
  const char byte = 1;
  ssize_t n;
  do {
    n = ::write(write_fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  // A handler may interrupt code that is about to read errno, so the value from before the write
  // is put back.
  errno = saved;
}

void drain_wake_pipe(int read_fd) noexcept {
  if (read_fd < 0) return;
  char bytes[64];
  ssize_t n;
  do {
    n = ::read(read_fd, bytes, sizeof bytes);
  } while (n > 0 || (n < 0 && errno == EINTR));
}

}  // namespace platform

/*
 * Takes an exclusive flock on a folder by polling and keeps it for as long as the descriptor in
 * fd_ stays open.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/fault.h"

namespace platform {

namespace {

constexpr int kPollMs = 50;

}  // namespace

bool folder_lock::acquire(const std::string& path, int wait_ms) {
  if (fault_fires(sys_op::open)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    // The deadline is checked only after a failed try. A wait of 120 ms tries at about 0, 50, 100
    // and 150 ms.
    if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      // close() may change errno, so the flock error is put back.
      errno = error;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  fd_ = fd;
  return true;
}

void folder_lock::release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform

// An exclusive lock on a folder (flock on the folder itself), between
// processes and between two holders in one process. Nothing is written:
// the lock leaves no file behind, and a holder that dies lets go.
//
// Thread-safety: one object belongs to one thread.
#pragma once

#include <string>

namespace platform {

class folder_lock {
 public:
  folder_lock() = default;
  ~folder_lock() { release(); }
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;

  // Takes the lock of the folder `path`, waiting up to `wait_ms`
  // milliseconds (0: one try) for another holder to let go. Returns true,
  // or false with errno (EWOULDBLOCK: still held by another when the wait
  // ended; else why the folder could not be opened or locked). Fault
  // injection: the open counts as sys_op::open. REQUIRES: not held.
  [[nodiscard]] bool acquire(const std::string& path, int wait_ms);

  // Lets go; nothing when not held.
  void release();

 private:
  int fd_ = -1;
};

}  // namespace platform

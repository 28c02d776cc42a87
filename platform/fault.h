// Fault injection for the platform layer.
//
// Every platform call that can fail asks fault_fires() first; tests arm an
// operation to fail on its Nth call from now, so each failure path of a
// reader or a network client can be driven without a real broken disk or
// network. Unarmed, the check is one relaxed atomic load.
//
// Thread-safety: all functions may be called from any thread.
#pragma once

#include <cerrno>

namespace platform {

enum class sys_op : int {
  alloc,    // heap allocations that the caller must survive
  open,     // opening a file
  read,     // reading a file
  write,    // writing a file
  remove,   // removing a file
  rename,   // renaming a file or folder
  socket,   // creating a socket
  connect,  // connecting a socket
  poll,     // waiting on a socket
  send,     // sending on a socket
  recv,     // receiving on a socket
  spawn,    // starting a process
  thread,   // starting a thread
  count_
};

// True when this call of `op` is to fail; errno is then set to the armed
// error number. Counts the call when the operation is armed.
bool fault_fires(sys_op op) noexcept;

// Arms `op` so that its nth call from now (1 = the next) fails, and the
// `times - 1` calls after it too. nth 0 disarms the operation.
void fault_arm(sys_op op, int nth, int error = EIO, int times = 1) noexcept;

// Disarms every operation.
void fault_clear_all() noexcept;

// Arms one operation for the life of a scope (tests).
class scoped_fault {
 public:
  scoped_fault(sys_op op, int nth, int error = EIO, int times = 1) : op_(op) {
    fault_arm(op, nth, error, times);
  }
  ~scoped_fault() { fault_arm(op_, 0); }
  scoped_fault(const scoped_fault&) = delete;
  scoped_fault& operator=(const scoped_fault&) = delete;

 private:
  sys_op op_;
};

}  // namespace platform

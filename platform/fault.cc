/*
 * Keeps one countdown slot for each operation, which fault_arm fills and fault_fires uses up; the
 * mutex guards the counters, while the atomic flag lets unarmed calls skip the lock.
 */
#include "platform/fault.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

struct fault_slot {
  std::atomic<int> armed{0};  // 1 while the operation is armed
  int countdown = 0;          // calls left before the first failure
  int remaining = 0;          // failures left to deliver
  int error = 0;
};

fault_slot slots[static_cast<int>(sys_op::count_)];
std::mutex slots_mutex;

}  // namespace

bool fault_fires(sys_op op) noexcept {
  fault_slot& s = slots[static_cast<int>(op)];
  if (s.armed.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard lock(slots_mutex);
  // Another thread may have taken the last failure between the flag check and the lock.
  if (s.remaining <= 0) return false;
  // Armed with nth 3 and times 2, calls 1 and 2 pass, and calls 3 and 4 fail.
  if (--s.countdown > 0) return false;
  s.countdown = 0;
  if (--s.remaining == 0) s.armed.store(0, std::memory_order_relaxed);
  errno = s.error;
  return true;
}

void fault_arm(sys_op op, int nth, int error, int times) noexcept {
  fault_slot& s = slots[static_cast<int>(op)];
  std::lock_guard lock(slots_mutex);
  s.countdown = nth;
  s.remaining = nth > 0 ? times : 0;
  s.error = error;
  s.armed.store(s.remaining > 0 ? 1 : 0, std::memory_order_relaxed);
}

void fault_clear_all() noexcept {
  for (int i = 0; i < static_cast<int>(sys_op::count_); ++i) fault_arm(static_cast<sys_op>(i), 0);
}

}  // namespace platform

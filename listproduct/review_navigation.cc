/*
 * Walks the marks one by one from the neighbour of the given position, counting in 64 bits so that
 * stepping from an extreme int32_t value cannot overflow.
 */
#include "listproduct/review_navigation.h"

int32_t find_review_entry(const std::vector<review_mark>& marks, int result, int32_t position, bool forward) {
  const int64_t n = static_cast<int64_t>(marks.size());
  int64_t i = forward ? static_cast<int64_t>(position) + 1 : static_cast<int64_t>(position) - 1;
  if (forward && i < 0) i = 0;
  if (!forward && i >= n) i = n - 1;
  for (; i >= 0 && i < n; i += forward ? 1 : -1) {
    if (marks[i].result == result && marks[i].state == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

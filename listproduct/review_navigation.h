// Stepping through the review entries of one result, shared by both review
// modes.
#pragma once

#include <cstdint>
#include <vector>

// What navigation needs of an entry.
struct review_mark {
  int result = -1;  // 0 to 47, or -1 not for review
  int state = 0;    // 0 not yet handled, 1 corrected, -1 skipped, -99 not for review
};

// The first entry after `position` (forward) or before it (backward) whose
// result is `result` and whose state is 0; -1 when there is none. A
// position outside the list starts from its near end.
int32_t find_review_entry(const std::vector<review_mark>& marks, int result, int32_t position, bool forward);

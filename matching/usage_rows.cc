/*
 * Moves the usage pairs of the unlocked delivery tokens between the record's live usage array and
 * one saved row per city group. A restore reads what the last save of that group left, so it must
 * follow a save made with the same locks and delivery part.
 */
#include "matching/usage_rows.h"

#include <cstdio>

#include "common/log.h"
#include "matching/thread_record.h"

namespace {

bool has_row(int group) { return group >= 0 && group < SAVED_USAGE_ROWS; }

} // namespace

void clear_token_usage(thread_record& r) {
  for (int t = 0; t <= r.analysis.delivery_last && t < MAX_TOKENS; ++t) {
    if (r.search.usage[t].lock == 0)
      r.search.usage[t].value = 0;
  }
}

void save_token_usage(thread_record& r, int group) {
  if (!has_row(group)) {
    // The counter stops at UINT8_MAX, as one more increment would wrap it to 0.
    if (r.search.counts.unsaved_groups < UINT8_MAX)
      ++r.search.counts.unsaved_groups;
    char text[64];
    std::snprintf(text, sizeof text, "city group %d has no saved usage row",
                  group);
    NUVLog("save_token_usage()", text, "searched with cleared usage");
    return;
  }
  for (int t = 0; t <= r.analysis.delivery_last && t < MAX_TOKENS; ++t) {
    if (r.search.usage[t].lock == 0)
      r.search.saved_usage[group][t] = r.search.usage[t];
  }
}

void restore_token_usage(thread_record& r, int group) {
  if (!has_row(group)) {
    clear_token_usage(r);
    return;
  }
  for (int t = 0; t <= r.analysis.delivery_last && t < MAX_TOKENS; ++t) {
    if (r.search.usage[t].lock == 0)
      r.search.usage[t] = r.search.saved_usage[group][t];
  }
}

// The token usage of the ZIP contexts: cleared before a context's first
// search, saved per city group after pass 1 and restored for pass 2, so
// that each group's second pass starts from what its first pass left.
//
// Only the unlocked delivery tokens (0 to the last delivery token whose
// lock byte is 0) are touched; locked tokens keep their usage.
//
// Thread-safety: works on the calling thread's record only.
#pragma once

struct thread_record;

// Sets the usage value of every unlocked delivery token to 0.
void clear_token_usage(thread_record& r);

// Saves the usage pairs of the unlocked delivery tokens as the row of city
// group `group`. A group at or past SAVED_USAGE_ROWS (search_state.h) has
// no row: nothing is saved, and the group is counted in
// r.search.counts.unsaved_groups and logged.
void save_token_usage(thread_record& r, int group);

// Copies the row of city group `group` back to the unlocked delivery
// tokens. A group without a row (negative, or at or past SAVED_USAGE_ROWS)
// gets cleared usage instead (clear_token_usage).
void restore_token_usage(thread_record& r, int group);

// The steps of token_usage (token_usage.h) and the small token tests they
// share. Each step works on the current candidate of the record.
#pragma once

#include "matching/thread_record.h"

// The candidate token_usage works on. REQUIRES: r.pool_state.last >= 0.
inline phy_candidate& usage_candidate(thread_record& r) { return r.pool[r.pool_state.last]; }

inline bool token_unused(const thread_record& r, int t) { return r.search.positions.taken[t] == 0; }
inline void take_token(thread_record& r, int t) { ++r.search.positions.taken[t]; }
inline void take_tokens(thread_record& r, int first, int last) {
  for (int t = first; t <= last; ++t) take_token(r, t);
}
inline bool begins_with_hash(const input_token& t) { return t.text[0] == '#'; }

void usage_street_words(thread_record& r, phy_candidate& c);
void usage_explicit_secondary(thread_record& r, phy_candidate& c);
void usage_primary(thread_record& r, phy_candidate& c);
void usage_implicit_secondary(thread_record& r, phy_candidate& c);
// Step 4 of the last-ditch usage: true when a secondary number was made.
bool usage_segmented_secondary(thread_record& r, phy_candidate& c);

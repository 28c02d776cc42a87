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
// Widens the token span first..last to hold token t.
inline void widen_span(std::int8_t& first, std::int8_t& last, int t) {
  if (t < first) first = static_cast<std::int8_t>(t);
  if (t > last) last = static_cast<std::int8_t>(t);
}

void usage_street_words(thread_record& r, phy_candidate& c);
void usage_explicit_secondary(thread_record& r, phy_candidate& c);
void usage_primary(thread_record& r, phy_candidate& c);
void usage_implicit_secondary(thread_record& r, phy_candidate& c);
// Step 4 of the last-ditch usage: true when a secondary number was made.
bool usage_segmented_secondary(thread_record& r, phy_candidate& c);

// Puerto Rico steps (usage_pr.cc). Each returns true when it took tokens.
// The first number word of the delivery part as the primary number of a
// candidate without one; a number word right before or after a one-token
// primary (street candidates) or secondary number joined to it; a number
// marker that ends the line right after the primary number taken
// (trailing_marker).
bool usage_floating_number(thread_record& r, phy_candidate& c);
// The candidate's urbanization of expurb read again as the urbanization
// trailing its street when it stands on the street's line after its name
// (find_trailing_urbanization); kept as it was when that finds none.
bool usage_reversed_urb(thread_record& r, phy_candidate& c);
// The unused words after the candidate's urbanization to the end of its
// line, none a number, as the rest of the urbanization: the candidate's
// input urbanization text (its shadow).
bool usage_urb_shadow(thread_record& r, phy_candidate& c);
// A word alone before urbanization u at the start of its line (u ends
// the line), no number: the candidate's input urbanization text.
void usage_irrational_urbanization(thread_record& r, phy_candidate& c, const urb_match& u);

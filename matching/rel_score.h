// REL scoring: the relevance of one search candidate to the input.
//
// score_candidate compares a candidate with the input tokens and the
// resolved last line, records what differs as address flags, CASS flags,
// penalties and bonuses (score_marks.h), marks the candidate's z4_notes
// and computes its REL = average token score - penalty total + bonus
// total. The component scorers of the last line and of the delivery line
// are in city_scorers.h and delivery_scorers.h.
//
// Everything works on the calling thread's record; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "matching/phy_candidate.h"

struct thread_record;

// A candidate must score above this to be kept.
constexpr int REL_REFUSED_MAX = 57;

// Address bit of a dual address: the delivery line holds two kinds and
// the candidate's kind found its span (kind_span.h).
constexpr int ADDRESS_BIT_DUAL = 12;

// The candidate being scored: a record of the pool, or current_candidate.
struct scored_candidate {
  candidate_address& a;
  phy_candidate* pool;  // the pool record; null for current_candidate
  int city_name_value;  // the candidate's non-postal city key (NdlCty, IsApnFullName)
};

// Scores c against the input of r. *rel always receives the REL; the
// return is the REL when it is above REL_REFUSED_MAX, else 0, and then the
// z4_notes are replaced by "<REL=%d>". In diagnostic mode log_text
// (log_size bytes, cut to fit) receives the CASS log text with the
// candidate's note as its ZIP+4 part; otherwise it is left alone.
int score_candidate(thread_record& r, const scored_candidate& c, std::int16_t* rel, char* log_text,
                    std::size_t log_size);

// The address flags, CASS flags and penalties of the candidate's record
// type and z4_notes (no-such-number, multiple routes, the ZIP+4 letters,
// not deliverable, a swapped address).
void record_flags(thread_record& r, const scored_candidate& c);

// Fills the REL score of every input token for c, charges what is missing
// and returns the average: the sum of the absolute scores divided by the
// tokens not excluded. A candidate with no counted token averages 0.
int rel_average(thread_record& r, const scored_candidate& c);

// True when the delivery line holds two Publication 28 kinds other than a
// street with a box beside it (the kinds mask neither 0 nor 18).
bool pub28_kinds_present(const thread_record& r);

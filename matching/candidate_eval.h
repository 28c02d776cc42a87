// The evaluation of a street candidate of the pool: scoring it and keeping
// it as a match_candidate (candidate_list.h) when its REL is 58 or more.
//
// Thread-safety: every function works on the record it is given, which
// belongs to the calling thread.
#pragma once

struct thread_record;

// Scores pool record p (score_candidate) and keeps it (keep_scored_phy).
// Returns keep_scored_phy's result. REQUIRES: 0 <= p < pool_state.used.
int evaluate_phy_candidate(thread_record& r, int p);

// Keeps pool record p, just scored to rel with the record's address flags
// in r.address_flags and, in diagnostic mode, its CASS log text in
// log_text (may be null):
//   - rel 57 or less: the record's flags get PHYC_FLAG_DROPPED; 0.
//   - the same result address as an earlier pool candidate: that one takes
//     the new REL, pool index, notes, log text and flags when its REL was
//     lower; 1 when the record has a carrier route, else 0.
//   - else a new match_candidate: 1 with a carrier route, else 0 (the
//     counters of candidates without carrier route rise).
// A candidate refused by the list's limits is not kept: 0.
int keep_scored_phy(thread_record& r, int p, int rel, const char* log_text);

// 1 when the newest candidate (the array slot at the count) has the same
// result address as candidate `index` of the array; with only_pool set, a
// candidate that stands for no pool record never equals.
int same_candidate(const thread_record& r, int only_pool, int index);

// Lower-cases every letter that follows a character other than white
// space; the first character stays as it is.
void proper_case(char* text);

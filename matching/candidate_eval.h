// The evaluation of a candidate, a street candidate of the pool or
// current_candidate: scoring it and keeping it as a match_candidate
// (candidate_list.h) when its REL is 58 or more.
//
// Thread-safety: every function works on the record it is given, which
// belongs to the calling thread.
#pragma once

struct thread_record;

// Scores pool record p (score_candidate) and keeps it (keep_scored_phy);
// a dual-address candidate takes the text of the kind span as its firm
// name (kind_span.h). Returns keep_scored_phy's result.
// REQUIRES: 0 <= p < pool_state.used.
int evaluate_phy_candidate(thread_record& r, int p);

// Keeps pool record p, just scored to rel with the record's address flags
// in r.address_flags and, in diagnostic mode, its CASS log text in
// log_text (may be null):
//   - rel 57 or less: the record's flags get PHYC_FLAG_DROPPED; 0.
//   - the same result address as an earlier pool candidate: that one takes
//     the new REL, pool index, notes, log text and flags when its REL was
//     lower; 1 when the record has a carrier route, else 0.
//   - else a new match_candidate: 1 with a carrier route (the token usage
//     rises, raise_token_usage), else 0 (the counters of candidates without
//     carrier route rise; an exact name without carrier route raises the
//     token usage too).
// A candidate refused by the list's limits is not kept: 0.
int keep_scored_phy(thread_record& r, int p, int rel, const char* log_text);

// Scores current_candidate (score_candidate, pool index -1; its REL into
// r.current.rel; a dual-address candidate takes the span text as its firm
// name) and keeps it (keep_scored_current with delivery_line,
// null for every candidate but a unique ZIP's). Returns its result.
int evaluate_candidate(thread_record& r, const char* delivery_line);

// Keeps current_candidate, just scored to rel with its address flags in
// r.address_flags and, in diagnostic mode, its CASS log text in log_text
// (may be null). delivery_line, when not null, makes it a unique-ZIP
// candidate: primary number "$" and that delivery-line text (cut to 192
// characters). The carrier route's first letter is upper-cased in
// current_candidate itself; the best REL (and with a route the best
// routed REL) rises before the duplicate test.
//   - rel 57 or less: 0, nothing marked.
//   - the same result address as an earlier candidate: without a carrier
//     route dropped, 0; with one dropped too outside a unique ZIP, 1; in a
//     unique ZIP it replaces the earlier candidate whole (the earlier
//     record type letter stays unless it was 'P', the character after it
//     becomes '4', both best RELs recomputed, the list ordered again), 1.
//   - else a new match_candidate: 1 with a carrier route, else 0 (the
//     counters of candidates without carrier route rise).
// A candidate refused by the list's limits is not kept: 0.
int keep_scored_current(thread_record& r, int rel, const char* log_text, const char* delivery_line);

// 1 when the newest candidate (the array slot at the count) has the same
// result address as candidate `index` of the array; with only_pool set, a
// candidate that stands for no pool record never equals.
int same_candidate(const thread_record& r, int only_pool, int index);

// Lower-cases every letter that follows a character other than white
// space; the first character stays as it is.
void proper_case(char* text);

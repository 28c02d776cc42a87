// The delivery-line scorers of REL scoring: default ranges, record types
// beside other Publication 28 kinds, shadow data and urbanizations, the
// street name, directionals and suffix, the unit, unused tokens and the
// count of delivery line changes.
//
// They work on the calling thread's record during score_candidate
// (rel_score.h), on the candidate being scored and the input tokens it
// took (r.search.positions).
#pragma once

#include "matching/rel_score.h"

struct thread_record;

// The delivery line of a candidate with an exact (upper-case) record type.
void delivery_components(thread_record& r, const scored_candidate& c);

// Shadow data (an urbanization text of the input the candidate carries),
// in Puerto Rico the candidate's urbanization: taken from the
// urbanization search's list (bonus), identified in the input or none;
// and the firm name of a pool candidate.
void shadow_urbanization(thread_record& r, const scored_candidate& c);

// The street-name match of pool record rec (the candidate, or its
// alternate highrise record): spelling changes, unmatched name words,
// joined or skipped input tokens, in Puerto Rico input street prefix words
// the record lacks; the marks go to notes_of's z4_notes. In Puerto Rico an
// unmatched word costs 5 and a leading prefix word nothing.
void name_token_score(thread_record& r, candidate_address& notes_of, const phy_candidate& rec);

// The directionals and suffix of pool record rec found by an exact search
// of the street reading (match method below 15) against the input tokens
// that its token usage took as pre-directional, post-directional and
// suffix: a directional on the other side, missing in the input, another
// one, one the record lacks; the same for the suffix. The marks go to
// notes_of's z4_notes.
void directionals_suffix(thread_record& r, candidate_address& notes_of, const phy_candidate& rec);

// The directionals and suffix of pool record rec found by analysis (match
// method 15 and above).
void directionals_alt(thread_record& r, candidate_address& notes_of, const phy_candidate& rec);

// Marks the first untaken delivery token that is a directional as taken;
// 1 when there was one, else 0.
int take_unused_directional(thread_record& r);

// The unit of the candidate, its previous secondary number and the
// unused-token points.
void unit_firm_score(thread_record& r, const scored_candidate& c);

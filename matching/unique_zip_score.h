// The unique-ZIP scorers of REL scoring: a candidate in a unique ZIP
// (apz_cz.unique_zip), and the ZIP+4 add-on of a unique ZIP that the input
// gave and a candidate of that ZIP does not carry.
//
// They work on the calling thread's record during score_candidate
// (rel_score.h).
#pragma once

#include "matching/rel_score.h"

struct thread_record;

// Forced ZIP+4 retention (before the record flags): when the candidate's
// ZIP is a unique ZIP, the input carries an add-on, its unique ZIP text is
// that ZIP and the candidate's add-on differs from the input's, the
// candidate keeps the input's add-on: DPV result 3, notes "}", flag 54,
// route "C000", the delivery point derived again from its primary number
// (for current_candidate, when it has none, the number of the first street
// reading), and its record type letter adjusted (a unique ZIP's own-row
// 's' to the delivery line's letter, a firm to 'P', 'R' or 'H', a highrise
// without a unit in the input to 'S'), keeping the letter's case.
void forced_zip4_retention(thread_record& r, const scored_candidate& c);

// Scores a candidate of a unique ZIP by the table mode of the unique-ZIP
// search (r.search.counts.unique_zip_mode): flag 40, address bit 9, note
// "$$$", "$$" or "$", and the add-on comparison. An input without add-on
// is no comparison: it earns neither the table bonus nor its penalty.
void unique_zip_score(thread_record& r, const scored_candidate& c);

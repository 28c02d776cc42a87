// The last-line scorers of REL scoring: how the candidate's city and ZIP
// (apz_cz) compare with the resolved last line of the input, and which
// city name the output carries.
//
// They work on the calling thread's record during score_candidate
// (rel_score.h) and overwrite the output city name, apz_cz.city_name, in
// place. A failed reference lookup is logged, sets r.data_failure and
// changes nothing it would have decided: it is never charged as a change.
#pragma once

#include "matching/cityzip.h"
#include "matching/rel_score.h"

struct thread_record;

// What eval_city_elements found.
struct city_elements {
  int zip = 0;          // 1 same ZIP key, 0 another, -1 the last line found no ZIP
  int city = 0;         // 1 the same city, 0 another, -1 the last line found no city
  int mailing = 0;      // the input city is a mailing name of the candidate's ZIP
  int non_mailing = 0;  // the input city is a name of another kind
  int non_default = 0;  // 5 the non-default name matches, 0 its words, -5 it differs
};

// Compares the candidate's city and ZIP with the last line. Returns false
// when a lookup failed (logged under "eval_city_elements()" with the
// lookup's name, r.data_failure set); *out then charges no change for
// what the failed lookup would have decided.
bool eval_city_elements(thread_record& r, const scored_candidate& c, bool non_default,
                                      city_elements* out);

// The last line of a candidate of an ordinary search pass: city and ZIP
// changes, implied and non-default cities, non-postal names, a unique ZIP
// of the input that the candidate does not carry.
void city_zip_score(thread_record& r, const scored_candidate& c);

// The last line of a candidate of a ZIP-move pass (pass kind 1) or of a
// ZIP dropped for a conflicting state (pass kind 2), and its output city.
void moved_zip_city_score(thread_record& r, const scored_candidate& c);

// Leaves in out (the output city name, 29 bytes) the better of out and
// other for the resolved city name of the last line.
void choose_city_name(const thread_record& r, char (&out)[CITY_NAME_SIZE], const char* other);

// The candidate record pool: GetPhyc hands out the phy_candidates of one
// address from the thread record's pool of PHY_POOL_SIZE records, fresh or
// as a copy of the last fresh record (the base), and phyc_is_input_street
// tells whether the record handed out last is the street the tokenizer
// read from the input.
//
// reset_address empties the pool for each address; records are never freed
// one by one, and nothing is allocated per candidate.
//
// Thread-safety: every function works on the record it is given, which
// belongs to the calling thread.
#pragma once

#include "matching/phy_candidate.h"

struct thread_record;

// The method argument of GetPhyc that clones the base record.
constexpr int PHYC_CLONE = -1;

// Results of GetPhyc.
constexpr int PHYC_DONE = 1;
constexpr int PHYC_REFUSED = -1;

// Hands out the next record of the pool and makes it r.pool_state.last:
//   method PHYC_CLONE: a copy of the base record (r.pool_state.base) whose
//     add-on, carrier route, delivery point, z4_notes and scoring word are
//     cleared, whose flags keep PHYC_FLAGS_KEPT_BY_CLONE only and whose
//     clone mark is -1; the match method stays the base's. In diagnostic
//     mode it gets notes of its own, the note text a copy of the base's.
//   any other method (0-24, a match method of the CASS log): a cleared
//     record that becomes the base, with ZIP, street and urbanization keys,
//     name tokens and expurb entry -1, DPV result 255 and the method; in
//     diagnostic mode it gets empty notes of its own.
// Both then load the city of zip_key into r.apz_cz for the state of the
// last line (r.city_cz; a failed load is logged by load_apz_city and the
// record kept) and take the base index, creator, record type letter and
// the ZIP of apz_cz; street_block when above 0, else record_block; and,
// when primary is not empty, primary and unit (each cut to its field).
// zip_key itself is not stored: callers set the keys of a fresh record.
// primary and unit may be null (empty).
// Returns PHYC_DONE, or PHYC_REFUSED with nothing changed when the pool
// already holds PHY_POOL_SIZE records ("TOO MANY CANDIDATES") or a clone
// is asked for before any fresh record of the address ("NO BASE
// CANDIDATE"); GetPhyc logs the refusal under "GetPhyc()", so callers only
// stop their search and keep the candidates they have.
[[nodiscard]] int GetPhyc(thread_record& r, int zip_key, int method, int creator, char record_type,
                          int street_block, int record_block, const char* primary, const char* unit);

// 1 when the record handed out last carries the input's street: the
// tokenizer found a single reading, the candidate's name was not replaced
// by a variant's, and its street name, suffix, post-directional and
// pre-directional equal the reading's exactly: the reading as the tokenizer
// kept it (r.parse.chosen_saved), not the current one that an alias or a
// variant search rewrites. Else 0 (also with no record).
int phyc_is_input_street(const thread_record& r);

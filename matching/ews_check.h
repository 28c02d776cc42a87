// The early-warning (EWS) check of the Publication 28 strategy: whether the
// table `ews` (refdata/ews_load.h), the new streets that the AMS-II data
// do not hold yet, lists the street of the address in the ZIP of the
// current search context. A street found there is not coded: the address
// stops with "<CASS_STOP_K8>" (resolve_status.h) and no LACSLink step
// follows.
//
// Thread-safety: the calling thread's record, scope and connection only.
#pragma once

#include <cstdint>

#include "matching/readings.h"

struct thread_record;

// Where the EWS table held the street (r.words.ews_hit).
constexpr std::uint8_t EWS_HIT_AS_READ = 1;
constexpr std::uint8_t EWS_HIT_PREDIR_IN_NAME = 2;  // after the pre-directional was moved into the name
constexpr std::uint8_t EWS_HIT_ALTERNATE = 3;       // in the alternate reading

// The number of ews rows of the ZIP and the street's four parts, every
// text an escaped literal; an empty pre-directional, suffix or
// post-directional matches NULL, as the load stores a blank field.
// Returns the count, or -1 when the statement failed (logged by the query
// layer).
[[nodiscard]] int ews_count(const char* zip, const char* predir, const char* name, const char* suffix,
                            const char* postdir);

// Moves the pre-directional of s into its name ("N" and "MAIN" give "N
// MAIN"): the name starts at the pre-directional's token and the reading
// has no pre-directional any more. Returns 1; 0, with s unchanged, when s
// has no pre-directional or the name would exceed 28 characters.
int prepend_predir(street_reading& s);

// Asks the EWS table for the street of the current search context's ZIP
// (street_zip_moves.h, context_zip_text): the single reading as read
// (unless an alternate reading exists), then with its pre-directional
// moved into the name (when that token holds the pre-directional as
// written), then the alternate reading. The first that the table holds
// sets r.words.ews_hit (EWS_HIT_*) and gives 1. Without a ZIP text
// nothing is asked. A failed count is logged under "ews_check()", sets
// r.data_failure and gives 0. The reading is the single one again
// afterwards.
// REQUIRES: r.parse.single_reading is set.
int ews_check(thread_record& r);

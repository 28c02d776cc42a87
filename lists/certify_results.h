// The result fields of a certified record: the record reply of its address
// request turned into the CASS, DPV and LACS fields of the address record
// (lists().record) under the file description (lists().file_desc), and the
// record counted for PS Form 3553.
#pragma once

#include "common/ps3553_counts.h"
#include "lists/record_reply.h"

// Fills the record's result fields from reply and counts it into counters.
// Returns the coding level 1 to 4 for a coded record; 0 not coded; -1 not
// coded because the last line was not resolved (marks 1 to 3).
int apply_record_reply(const record_reply& reply, ps3553_counts& counters);

// The DPV result byte of a record without a chosen candidate, from its
// observation name, plus 8 when the reply carries a PMB number.
int uncoded_dpv_byte(const char* observation, bool has_pmb);

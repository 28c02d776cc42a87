// The LACSLink conversion of an address: after the match, an old rural
// route, PO box or renamed-street address is looked up in the LACSLink
// index (refdata/lacs_lookup.h) and, when the index knows it, its new
// city-style address becomes the chosen candidate.
//
// The road: lax_classify decides whether the address is a case and fills
// lax_input; lax_line builds the old line the index knows; the lookup
// gives the new address's key; lax_find_records and lax_expand turn the
// key's records into converted addresses; lax_choose picks one; lax_result
// writes it into a candidate. The outcome is the address's LACSLink result
// code (LAX_* of lacs_conversion.h).
//
// Failures: a lookup that fails (a read of the hashed index, a damaged
// answer; logged by the reader and under "lax_convert()") ends the
// conversion with result code 1 and no conversion; the address keeps its
// own result. A record that does not decode counts as a record without a
// new address. Nothing ends the process.
//
// Thread-safety: every function works on the calling thread's record r
// (r.lacs_conversion and r.lacs, the thread's lookup state); the LACSLink
// tables are shared and only read.
#pragma once

#include <cstddef>

#include "refdata/lacs_data.h"

struct thread_record;
struct match_candidate;

// The parts of an address line; null counts as empty.
struct lax_line_parts {
  const char* primary;
  const char* predir;
  const char* street;
  const char* suffix;
  const char* postdir;
  const char* designator;
  const char* secondary;
};

// Room for any line made of lax_input texts (lacs_conversion.h).
constexpr std::size_t LAX_LINE_BUFFER = 8 * 65;

// The LACSLink step of the engine: lax_convert with the chosen candidate
// (none when the chosen index is below 1) and the next free one; a
// conversion is added to the candidates, listed and chosen (index 1). With
// the candidate array full the step is skipped (logged under
// "lacslink_step()") and the address keeps its result; so it does, with
// LACSLink result 0, when the candidate list refuses the conversion
// (logged by candidate_add). Installed as the
// engine's lacslink_step stage.
void lacslink_step(thread_record& r);

// Converts the address. chosen: the chosen candidate or null; free: a
// cleared candidate. Returns 1 when `free` now holds the converted address,
// else 0. Sets r.words.lacs_result, except for an address that is no case
// (kind 0), whose code stays as it was.
int lax_convert(thread_record& r, const match_candidate* chosen, match_candidate& free);

// The case kind (LAX_KIND_*) of the address, lax_input filled for kinds 1
// to 4. A chosen candidate: kind 1 when its notes hold 'L'; kind 3 for a PO
// box whose ZIP has the PO box street record; kind 2 for a route candidate
// with 'D' in its notes and a primary number whose route street record
// exists; else 0. No chosen candidate: kind 4 when the street of the
// address is found by lax_street_lookup (lacs_street_lookup.h) in the ZIP
// of the last line, else 0. Sets the thread's street record when one is
// looked up.
int lax_classify(thread_record& r, const match_candidate* chosen);

// Fills lax_input from a candidate: its type, route, ZIP, add-on, delivery
// point, city, state, numbers, street parts and urbanization (from the
// urbanization line when the candidate has none). The key ZIP is the ZIP
// with add-on and delivery point when the candidate has an add-on.
void lax_capture(thread_record& r, const match_candidate& c);

// Fills lax_input from the parse of the address, with `zip` (5 digits) as
// key ZIP: a PO box number; a route's name ("RR 3") and box number; or the
// street parts of the thread's street record with the primary number of
// the first street reading and the first unit of the first unit reading.
void lax_capture_parsed(thread_record& r, const char* zip);

// Copies the text of the address's urbanization line (its tokens joined by
// blanks, cut to fit `size` bytes) into out: 1 when exactly one token line
// has the urbanization role, else 0 with out untouched.
int lax_urb_line(const thread_record& r, char* out, std::size_t size);

// Joins the parts into out (size bytes): the primary number, then each
// non-empty part after one blank; the street name always after a blank.
// Returns the length written; a line that does not fit is cut (a buffer of
// LAX_LINE_BUFFER bytes holds any line of lax_input texts).
int lax_join(char* out, std::size_t size, const lax_line_parts& p);

// The address line of record type `type`: for 'M' and 'R' the street name
// and " BOX " with the primary number when there is one; for 'P' "PO BOX "
// and the primary number; else lax_join of the parts. `shaped` (the line
// of the index): a designator with a secondary number becomes "#", and a
// line over 50 characters drops vowels (A, E, I, O, U) that do not begin a
// word of the street name, from its end, one by one down to 50. Returns 0,
// or -1 with out empty when the shaped line cannot be brought to 50.
int lax_line(char* out, std::size_t size, char type, const lax_line_parts& p, bool shaped);

// Expands the records of the run of the thread's found key (lax_find_run)
// into conversions and adds the records without new address to the count.
void lax_find_records(thread_record& r);

// Expands `count` records from `first` into conversions: every number of a
// record's range whose add-on and delivery point give the found key, once
// per distinct line. At most 64 are kept; further ones are counted in
// `dropped` and logged once under "lax_expand()". Then marks the
// conversions that end in the secondary value found. Returns the number of
// records without a new address.
int lax_expand(thread_record& r, const lacs_rv9_record* first, int count);

// The index of the conversion to use, or -1: the one all-digit primary for
// a secondary value of class 1 or 4; for a PO box the longest primary; the
// one with the secondary mark; else the one DPV confirms best.
int lax_choose(thread_record& r);

// Writes conversion `index` into candidate c (cleared first): a REL above
// every other candidate (100 at least) with pool index -1, city and state
// of its last line number, ZIP+4 and delivery point, the Puerto Rico
// urbanization, its numbers and street, the secondary value found, notes
// (" .01", " .92" after a retry; " ..01", " ..92" for a street found by
// the street search; "^" for an urbanization not found, "$" for a unique
// ZIP), match method "25" and its DPV result.
void lax_result(thread_record& r, match_candidate& c, int index);

// The ZIP+4 step of a pool candidate: its add-on, carrier route, DPV result
// and ZIP+4 flags text from the ZIP+4 lookup (refdata/zip4_lookup.h), and
// the marks the strategies give a candidate after it.
//
// Thread-safety: every function works on the calling thread's record.
#pragma once

#include "matching/phy_candidate.h"

struct thread_record;
struct zip4_lookup_query;

// Runs Zip4Lookup for candidate c of r's pool, which GetPhyc handed out
// last (so r.apz_cz holds the city of its ZIP): the block is c's street
// block ('S') or record block (other types) in the state of apz_cz, with
// apz_cz's unique-ZIP flag, the input's ZIP+4 add-on, the number variants
// and the thread's trailing-marker, PMB and diagnostic flags. The lookup's
// add-on, route, flags text, DPV result, numbers and rule bytes are copied
// back into c; the non-default city key of the record that gave the add-on
// becomes c's city-name value (a.score_value1, -1 none), which the REL
// scoring reads; in diagnostic mode the lookup's CASS log part becomes c's
// note (cut to its size). When the request asks for SuiteLink, the
// thread's SuiteLink keys become c's street and ZIP keys and a default
// assignment may be upgraded to the firm's suite (suitelink_upgrade.h).
// Returns Zip4Lookup's result: above or equal to 0 assigned, below 0 not.
int candidate_zip4_lookup(thread_record& r, phy_candidate& c);

// The same lookup for a highrise or firm candidate c (its record block
// above 0) in which the block's records without a number admit c's
// secondary number as default hits ("D" in its flags text): the building's
// default for a unit that no range of the building holds. Returns -1
// without a lookup when c has no record block.
int candidate_zip4_default_lookup(thread_record& r, phy_candidate& c);

// The same lookup without SuiteLink, for a probe of what a block holds.
int candidate_zip4_probe(thread_record& r, phy_candidate& c);

// The query part every ZIP+4 step shares: block `block` in the state of
// r.apz_cz with its unique-ZIP flag, the request record, the input's
// ZIP+4 add-on, the number variants, ZIP `zip`, the PMB and diagnostic
// flags, and a's record type and primary number.
void zip4_query_of(const thread_record& r, const candidate_address& a, int block, const char* zip,
                   zip4_lookup_query& q);

// The one failure that still counts as assigned: a's flags text holds
// "USX", the input carried a ZIP+4 add-on and a's ZIP is a unique ZIP.
// Then a takes add-on "0000" and route "C000", its flags text is emptied,
// and the answer is true; else nothing changes.
bool unique_zip_fallback(const thread_record& r, candidate_address& a);

// Marks a failed candidate: flags text holding "USX" becomes "<USX>" with
// PHYC_FLAG_USX; any other text gets "<NSN>" put in front (cut to the
// field) with PHYC_FLAG_NSN.
void mark_zip4_failure(candidate_address& a);

// Appends "&" to c's flags text when c is the base street of an alias
// record (match method STREET_METHOD_ALIAS_EXACT) or carries a name its
// search gave instead of the row's (replaced_names), and is not the street the
// tokenizer read from the input (phyc_is_input_street), and a second "&"
// when that happens while a stage of the Publication 28 strategy is
// running. No other candidate is marked: its directionals and suffix are
// scored against the input's.
// REQUIRES: c is r's record handed out last.
void mark_not_input_street(const thread_record& r, phy_candidate& c);

// Appends text to c's flags text, cut to the field.
void append_z4_note(candidate_address& a, const char* text);

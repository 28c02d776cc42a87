// The tie-break rules of a resolution: when resolve_status (resolve_status.h)
// finds two or more close candidates, the first at REL_TIE_BREAK_MIN or
// more, tie_break tries a fixed sequence of rules, each looking at the
// considered candidates from one angle. The first rule that finds exactly
// one winner promotes it: its REL is raised above all others, and a tag of a
// colon and a letter goes into its type text after the record type letter
// and the blank (":q" unique ZIP, ":s" perfect, ":p" visibly perfect, ":d"
// deliverable, ":o" orthographic, ":z" ZIP change, ":k" directionals, ":c"
// city change, ":a" alias, ":v" DPV, ":t" REL gap, ":n" street name, ":h"
// alternate highrise, ":m" unit, ":x" street over highrise, ":l" last line,
// ":w" city and DPV). A later resolution finds the ":" and takes the address
// as decided.
//
// Thread-safety: every function works on the record it is given, which
// belongs to the calling thread.
#pragma once

struct match_candidate;
struct thread_record;

// Runs the rules over the resolution record that resolution_setup filled.
// Returns 1 when a winner was promoted or an earlier promotion still
// stands (the outcome is then 1: the winner is list position 1); -1 when
// the equal-REL rule set 31 "<MULTIPLE_DLINE>" or 32 "<MULTIPLE_HRISE>"
// (outcome -1); else 0, with 43 "TIED", 40 "K5_TIED", 36 "CLOSE_TIE" or
// 38 "K5_CLOSE_TIE" set (outcome -1) when the first two candidates are each
// exact, "<NSN>" or "<USX>", and nothing set otherwise.
// REQUIRES: two or more considered candidates.
// The DPV rule may look up the DPV results of close candidates
// (dpv_interface), which needs the DPV data open for a numeric add-on.
int tie_break(thread_record& r);

// Whether the street candidate `chosen`, which changes the street as
// written (a directional or suffix changed, added or left out, or the
// spelling), has a sibling among every candidate the address produced: a
// candidate of another street of the same name (another ZIP, directional
// or suffix) that holds the number with a delivery point there (DPV Y, S
// or D, looked up when not yet known), within 8 REL below it, whatever it was
// stopped for (one stopped for a directional the input contradicts counts
// down to 20 below, and only beside a chosen one that changes a
// directional or suffix); one that moves the ZIP counts only beside a chosen one
// that moves it too. The input then reads as either street, and the
// address is not coded.
bool street_sibling_contests(thread_record& r, const match_candidate& chosen);

// How alike two texts are by their common runs, 0 to 100: 0 when either
// is empty, 100 when they are equal, else the sum, over every position in
// the first and every position in the second, of the square of the length
// of the common run starting there, times 20, divided by the product of
// the lengths, at most 100.
int substring_score(const char* a, const char* b);

// The rank of a record type letter in the gap rule: P 1, H 2, S 3, R 4,
// G 5, any other 0.
int type_rank(char record_type);

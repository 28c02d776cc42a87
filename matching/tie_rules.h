// The tie-break rules of one resolution (tie_break.h) and what they share;
// internal to the tie-break files.
//
// Every rule reads the resolution record of the record it is given
// (candidates.h): the considered candidates in list order (index 0 is list
// position 1) and the counters over them. A rule that finds its single
// winner promotes it (tie_promote) and returns 1; otherwise it returns 0
// and leaves the candidates as they were, except that the DPV rule keeps
// the DPV results it looked up.
//
// Thread-safety: every function works on the record it is given, which
// belongs to the calling thread.
#pragma once

#include <cstdint>

#include "matching/candidates.h"

struct thread_record;

// Address flag bits (rel_score.h) that the rules read.
constexpr int BIT_ALIAS = 2;
constexpr int BIT_DP_ALTERNATE = 3;
constexpr int BIT_ALT_HIGHRISE = 4;
constexpr int BIT_DEFAULT_RANGE = 5;
constexpr int BIT_NO_ZIP4 = 6;
constexpr int BIT_EXACT = 7;
constexpr int BIT_UNIQUE_ZIP = 9;
constexpr int BIT_NSN = 14;
constexpr int BIT_USX = 15;
constexpr int BIT_DIR_SHIFT = 23;
constexpr int BIT_NON_DEFAULT_CITY = 24;
constexpr int BIT_NON_POSTAL_CITY = 26;
constexpr int BIT_NON_DEFAULT_NAME_KEPT = 27;
constexpr int BIT_CITY_NAME_CHANGE = 28;
constexpr int BIT_ZIP_CHANGE = 29;
constexpr int BIT_CITY_CHANGE = 30;
constexpr int BIT_DIR_SUFFIX_MISSING = 33;
constexpr int BIT_DIR_CHANGE = 34;
constexpr int BIT_SUFFIX_CHANGE = 35;
constexpr int BIT_ORTHOGRAPHIC = 38;
constexpr int BIT_DERIVED_PRIMARY = 39;
constexpr int BIT_MISPLACED_PRIMARY = 41;
// Bits 32-37, the delivery-line changes that close candidates must share,
// are the low six bits of flag byte 4.
constexpr int DELIVERY_CHANGE_BYTE = 4;
constexpr std::uint8_t DELIVERY_CHANGE_MASK = 0x3f;
// Bits 48-55, the CASS stops, are flag byte 6.
constexpr int STOP_BYTE = 6;
constexpr int STOP_BIT_K5 = 50;
// The stop of a candidate that changes the street twice (K9).
constexpr int STOP_BIT_K9 = 53;

inline bool flag(const address_flag_set_bytes& flags, int n) { return address_flag_bit(flags, n); }
inline bool flag(const considered_candidate& k, int n) { return flag(k.address_flags, n); }
// Exact: a ZIP+4 record that was found (neither "<NSN>" nor "<USX>"), with
// its add-on.
inline bool exact(const considered_candidate& k) { return flag(k, BIT_EXACT) && !flag(k, BIT_NO_ZIP4); }
// Clean: no CASS stop.
inline bool clean(const considered_candidate& k) { return k.address_flags[STOP_BYTE] == 0; }
inline bool exact_clean(const considered_candidate& k) { return exact(k) && clean(k); }
inline std::uint8_t delivery_changes(const considered_candidate& k) {
  return k.address_flags[DELIVERY_CHANGE_BYTE] & DELIVERY_CHANGE_MASK;
}

// True when considered candidate i is within `margin` REL of the first.
inline bool within(const resolution_record& rr, int i, int margin) {
  return rr.candidates[i].rel >= rr.candidates[0].rel - margin;
}

// The match_candidate at list index i (position i + 1).
match_candidate& listed(thread_record& r, int i);

// The DPV letter of a candidate at its delivery point: 'Y', 'S', 'D', 'N'
// or a blank, the first character of its footnote text; its DPV result is
// looked up (dpv_interface) when not yet computed, and kept.
char dpv_letter(thread_record& r, match_candidate& c);

// The index of the only considered candidate that `pick` accepts; -1 when
// none or several do.
template <typename Pick>
int only_considered(const resolution_record& rr, Pick pick) {
  int found = -1;
  for (int i = 0; i < rr.considered; ++i) {
    if (!pick(rr.candidates[i], i)) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

// Promotes the winner: its REL becomes the higher of the best REL and the
// best deliverable REL, plus one, and the best deliverable REL takes that
// value; `tag` (two characters) goes into its type text right after the
// record type letter and the blank unless the text holds it already, the
// end of the text cut so that it stays within its 34 characters; the tree
// is rebuilt and the list narrowed again (recount_considered,
// resolve_status.h); the outcome becomes 1, the winner's position.
// Returns 1.
int tie_promote(thread_record& r, match_candidate& winner, const char* tag);
inline int tie_promote(thread_record& r, int i, const char* tag) { return tie_promote(r, listed(r, i), tag); }

// Inserts `tag` into a type text after its record type letter and blank
// (at its end when it is shorter), unless the text holds it already. The
// text keeps its 34 characters and NUL: what would pass them is cut.
void insert_tie_tag(char (&type_notes)[sizeof match_candidate::type_notes], const char* tag);

// The rules, each under the conditions tie_break (tie_break.cc) checks
// before calling it.
int tie_unique_zip(thread_record& r);
int tie_perfect(thread_record& r);
int tie_dpv(thread_record& r);
int tie_gap(thread_record& r);
int tie_name(thread_record& r);
// 1 promoted, 0 no decision, -1 after setting 31 "<MULTIPLE_DLINE>" or 32
// "<MULTIPLE_HRISE>" (the outcome then -1).
int tie_equal_rel(thread_record& r);

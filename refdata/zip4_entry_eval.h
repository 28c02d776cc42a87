// Evaluation of one number entry of a ZIP+4 lookup and the choice among
// the entries.
//
// An entry's hits are of two sorts. Code hits (flags NDEL, BLDG, FIRM)
// only add their flags and, per code, a route that all such hits agree
// on. Normal hits are ordered (exact, then ranges, then defaults; lowest
// add-on first) and the first one that the DPV data confirm is chosen;
// when the hits disagree on the route, later confirmed hits of another
// route compete by their non-default city.
//
// Thread-safety: the calling thread's query; DPV and city reads as their
// own headers say.
#pragma once

#include <cstdint>
#include <span>

#include "refdata/zip4_lookup.h"

struct zip4_entry_result {
  bool chosen = false;        // a hit, or the held route of a code, gave the result
  bool ambiguous = false;     // confirmed hits of different routes could not be told apart
  bool non_delivery = false;  // the code flags hold NDEL
  zip4_hit hit;               // the chosen hit, its flags with the code flags added
  uint16_t flags = 0;         // the code flags, and those of the chosen hit
  uint8_t dpv_result = 0;
};

// Evaluates entry (of query's lookup) into *result. Returns 0, or
// kLookupNoScorer when two records of non-default cities had to be compared
// and the city_words hook is unset.
[[nodiscard]] int zip4_eval_entry(const zip4_lookup_query& query, const zip4_number_entry& entry,
                                  zip4_entry_result* result);

// The score of a record's non-default city against the address's city
// words: 5 when its name (NdlCty) equals them, the city_words hook accepts
// it or its full name is theirs (IsApnFullName); -5 when not; 0 when the
// address has no city words or the name cannot be read (logged under
// "eval_non_default()" with "NdlCty()"). kLookupNoScorer when the hook is
// needed and unset.
[[nodiscard]] int eval_non_default(int state_key, int32_t city_key);

constexpr int kZip4NoEntry = -1;         // no entry has a result
constexpr int kZip4AmbiguousEntry = -2;  // several entries have only weak results

// The entry whose result counts: entry 0 when it is ambiguous or has a
// strong result (or any result and is alone), else the first strong one,
// else the one weak one (entry 0 first). A result is weak when it comes
// from a default hit or from a number with letters in a numeric range.
[[nodiscard]] int zip4_choose_entry(std::span<const zip4_entry_result> results);

// True when an entry's result comes from a default hit.
bool zip4_default_result(const zip4_entry_result& result);

// The expectation of a perturbed record, decided from the universe by the
// rules of README.md (beside this file), never by the engine.
//
// The expectation file is a TSV with the header
//   id  kinds  expect  zip  addon  dp  dpv
// kinds: the record's kinds joined by ',' ("none" for none); expect:
// "code", "nocode" or "either". A code gives the ZIP and, for a point, its
// add-on, delivery point and DPV letter; a nonpoint gives its ZIP with
// empty add-on and delivery point and DPV N. nocode and either give the
// truth's ZIP only.
//
// Thread-safety: pure over its arguments; any thread.
#pragma once

#include <string>

#include "tools/perturb/perturbed_record.h"
#include "tools/perturb/perturb_kinds.h"
#include "tools/perturb/street_index.h"

inline constexpr const char* kExpectColumns = "id\tkinds\texpect\tzip\taddon\tdp\tdpv";

struct expectation {
  std::string expect;  // "code", "nocode", "either"
  std::string zip, addon, dp, dpv;
};

// The expectation of `r`, the record written from the truth line `truth`.
expectation decide_expectation(const perturbed_record& r, const truth_line& truth, const kind_context& c);

// The expectation line of a record, without the line end.
std::string expectation_text(const perturbed_record& r, const expectation& e);

// The edit distance of two texts with transpositions (optimal string
// alignment).
int edit_distance(const std::string& a, const std::string& b);

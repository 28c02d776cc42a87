// Generated universes of realistic size: real ZIPs, cities, counties and
// urbanizations from the public files (public_places.h), synthetic streets,
// ranges, buildings, firms and delivery points from a seed
// (tools/refgen/GENERATOR.md has the proportions).
//
// | scale    | ZIPs                                           | points            |
// |----------|------------------------------------------------|-------------------|
// | small    | 2 or 3 of every state, DC, Puerto Rico, the     | about 50,000      |
// |          | territories and the military states            |                   |
// | state    | every ZIP of the chosen states (default NY, PR) | national density  |
// | national | every ZIP of the CSV plus the synthetic ones   | about 30 million  |
//
// States are generated one by one, each from its own seed (the seed and its
// code), and put together in state-key order, so the result does not
// depend on how many threads generate them.
//
// Beside the description the generator writes the truth: one line per
// address that the built data must confirm (truth_line), and counts per
// state and record kind.
//
// Thread-safety: generate_scale_universe keeps no state between calls.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/refgen/public_places.h"
#include "tools/refgen/universe.h"

enum class universe_scale { small, state, national };

// "small", "state", "national".
const char* scale_name(universe_scale scale);
std::optional<universe_scale> parse_scale(std::string_view text);

struct scale_options {
  universe_scale scale = universe_scale::small;
  uint64_t seed = 1;
  std::vector<std::string> states = {"NY", "PR"};  // state scale only
  int jobs = 1;                                    // threads that generate states
};

// One address of the truth (truth.tsv, whose columns follow these fields in
// order). Flags are "Y" or "N".
struct truth_line {
  std::string kind;  // "point", "default", "nonpoint", "lacs"
  char type = 'S';   // record type: S street, H highrise, F firm, P PO box, R rural route or highway contract
  std::string firm, primary, predir, street, suffix, postdir, unit, secondary, urbanization, city, state, zip, addon,
      dp, route;
  char dpv = 'Y';  // Y, S, D or N
  bool cmra = false, vacant = false, nostat = false;
  char rdi = 'R';  // R residential, B business
  std::string elot, county;
  std::string old_line;  // lacs: the old address line that converts to this address
};

// The columns of truth.tsv, TAB-separated, as its header line gives them.
extern const char* const kTruthColumns;

// One line of truth.tsv (without the line end); id counts from 1.
std::string truth_tsv_line(int64_t id, const truth_line& t);

struct scale_universe {
  universe u;
  std::string truth;        // the lines of truth.tsv after its header, each without its id and TAB
  int64_t truth_lines = 0;
  // Counts per state (in state-key order) and record kind.
  std::vector<std::pair<std::string, std::map<std::string, int64_t>>> counts;
  int zips = 0;        // ZIPs of the universe
  int csv_zips = 0;    // of them from us-zipcodes.csv
  int64_t points = 0;  // DPV points
};

// The record kinds that every small universe holds at least once (the
// names counted in scale_universe::counts).
extern const std::vector<std::string> kScaleRecordKinds;

// Generates the universe. Returns nothing with `error` set when the inputs
// do not allow it (a state of --states without ZIPs, a ZIP list without a
// state of the state table).
std::optional<scale_universe> generate_scale_universe(const std::vector<place_zip>& zips,
                                                      const std::vector<place_alias>& aliases,
                                                      const scale_options& options, std::string& error);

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
// A universe of national scale does not fit in memory as one description:
// scale_generator hands the states over one at a time, in state-key
// order, for the writer to turn into files and free (scale_writer.h).
//
// Thread-safety: generate_scale_universe keeps no state between calls; a
// scale_generator is read-only once planned, and run() may be called from
// any one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
  char type = 'S';   // record type: S street, H highrise, F firm, P PO box, R rural route or highway contract, M military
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

// The counts of a universe that summary.txt gives.
struct scale_summary {
  // Counts per state (in state-key order) and record kind.
  std::vector<std::pair<std::string, std::map<std::string, int64_t>>> counts;
  int zips = 0;        // ZIPs of the universe
  int csv_zips = 0;    // of them from us-zipcodes.csv
  int64_t points = 0;  // DPV points
};

struct scale_universe : scale_summary {
  universe u;
  std::string truth;        // the lines of truth.tsv after its header, each without its id and TAB
  int64_t truth_lines = 0;
};

// One generated state: its description, what it adds to the national
// lists of the universe, its truth and its counts.
struct scale_state {
  u_state st;
  std::vector<u_congress> congress;
  std::vector<u_dpv_point> points;
  std::vector<u_rdi_business> rdi;
  std::vector<u_suitelink_record> suites;
  std::vector<std::string> zip9;  // the SuiteLink ZIP+4s of its suites
  u_lacslink lacs;
  std::vector<u_ews_street> ews;
  std::string truth;              // truth.tsv lines without their id and TAB
  int64_t truth_lines = 0;
  std::map<std::string, int64_t> counts;  // per record kind (kScaleRecordKinds and more)
  int csv_zips = 0;               // its ZIPs from us-zipcodes.csv
};

// Generates a universe a state at a time.
class scale_generator {
 public:
  // Chooses the ZIPs of every state and their points. Returns nothing with
  // `error` set when the inputs do not allow it (a state of --states
  // without ZIPs, a ZIP list without a state of the state table).
  static std::optional<scale_generator> plan(const std::vector<place_zip>& zips,
                                             const std::vector<place_alias>& aliases, const scale_options& options,
                                             std::string& error);
  scale_generator(scale_generator&&) noexcept;
  ~scale_generator();

  // What the writers need before the first state: the suffix and unit
  // designator lists, the SuiteLink word tables, the EWS description, and
  // every state to come with its code and ZIPs (zip, city, county) and no
  // records.
  const universe& frame() const;

  // Generates the states, options.jobs at a time, and hands each to `take`
  // on the calling thread in state-key order; at most options.jobs states
  // are generated ahead of the one taken. Stops and returns false when
  // `take` does.
  bool run(const std::function<bool(scale_state&&)>& take) const;

 private:
  struct impl;
  explicit scale_generator(std::unique_ptr<impl> i);
  std::unique_ptr<impl> impl_;
};

// The record kinds that every small universe holds at least once (the
// names counted in scale_universe::counts).
extern const std::vector<std::string> kScaleRecordKinds;

// Moves what the state adds to the national lists of u (congress,
// SuiteLink, LACSLink, EWS) into u, and adds its ZIPs, points and counts
// to summary. Its description, points, business points and truth stay.
void join_state(scale_state& s, universe& u, scale_summary& summary);

// Generates the whole universe in memory (small scales; the tests): the
// states of scale_generator joined in order. Errors as plan's.
std::optional<scale_universe> generate_scale_universe(const std::vector<place_zip>& zips,
                                                      const std::vector<place_alias>& aliases,
                                                      const scale_options& options, std::string& error);

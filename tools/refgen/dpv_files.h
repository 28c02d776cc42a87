// The DPV tables of a universe (refdata/dpv_format.h, written by
// refdata/dpv_writer.h) in the dpv folder: the CMRA, vacant and no-stat
// tables of its `dpv.points`, and the main tables and replacement lists
// that the open of the universe reads.
//
// The open reads, when the service area is limited (fewer than 60 states
// with ZIPs), the main table "hsa.z<nn>" and the list "lcd.z<nn>" of every
// served ZIP prefix nn, and fails on a missing one; otherwise the full
// main table "hsa.z00" and the lists of every prefix. So every one of
// those sections is written, also without points or replacements, and a
// point or replacement outside them is a description error (the open
// would never read it).
//
// Points are keyed as dpv_lookup keys its fields (the texts cut to 10, 4
// and 8 characters); a primary that a lookup gives with a leading '0' is
// described with '-' in its place, as the lookup keys it.
//
// Thread-safety: pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "refdata/dpv_writer.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

// The DPV files of a universe whose points come in parts (a generated
// universe, a state at a time), with the checks of add_dpv_files: it holds
// the tables (dpv_files_builder), not the points. The universe given
// decides the sections and the ZIPs a point may have; only its states'
// ZIPs are read, and it must outlive the builder.
class universe_dpv_files {
 public:
  explicit universe_dpv_files(const universe& u);
  // Adds points; false with error naming the point at fault (numbered
  // over every call, "dpv.points[12]: ...").
  bool add_points(const std::vector<u_dpv_point>& points, std::string& error);
  bool add_replacements(const std::vector<u_dpv_replacement>& replacements, std::string& error);
  // The writer of the files, sharing the tables built so far.
  data_writer writer() const;

 private:
  std::array<bool, 100> served_;
  universe_zips zips_;
  std::shared_ptr<dpv_files_builder> builder_;
  int64_t points_ = 0;
  std::set<uint32_t> replaced_;
};

// Checks the universe's `dpv` and appends the writer of its files. Returns
// false with error naming the description entry at fault ("dpv.points[2]:
// ZIP 99999 is not a ZIP of the universe").
bool add_dpv_files(const universe& u, std::vector<data_writer>& writers, std::string& error);

// The ZIP prefixes that the AMS-II open serves for the universe: every
// prefix when 60 states or more have ZIPs; else, for each state with ZIPs,
// the prefixes from its lowest to its highest ZIP that zip_prefix_states
// gives that state.
std::array<bool, 100> universe_served_prefixes(const universe& u);

// True when the open finds the service area complete (60 states or more
// with ZIPs): the DPV main table then comes whole, not by section.
bool universe_complete_service_area(const universe& u);

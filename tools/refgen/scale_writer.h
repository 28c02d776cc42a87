// Writes a generated universe (scale_universe.h) a state at a time, so
// that memory follows the largest state, not the nation.
//
// Each state, as scale_generator hands it over in state-key order, becomes
// at once:
//
// | output                         | from the state                          |
// |--------------------------------|-----------------------------------------|
// | load/<table>_<key>.tsv         | its AMS-II rows (amsii_row_builder)      |
// | zip4/<ST><MMYY>.ZP4            | its ranges; the offsets go into its rows |
// | truth.tsv (.gz)                | its truth lines, appended                |
// | the DPV and RDI tables         | its points' bits (in memory until the    |
// |                                | end: fixed-size tables)                  |
//
// and is then freed. What stays until finish(): the national keys and
// rows (name tables, counties, firm ranges, urbanizations), the eLOT routes
// by section (a section may hold routes of several states), the DPV and RDI
// tables, and the small national lists (congress, SuiteLink, LACSLink,
// EWS). finish() then writes the national tables' load files, the eLOT
// sections, the DPV, RDI, SuiteLink and LACSLink files and USPS.EWS. The
// outputs are those that building the whole universe at once gives, byte
// for byte, since the states come in the same order.
//
// Thread-safety: a writer belongs to one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/dpv_files.h"
#include "tools/refgen/elot_files.h"
#include "tools/refgen/load_files.h"
#include "tools/refgen/rdi_files.h"
#include "tools/refgen/scale_universe.h"
#include "tools/refgen/universe_outputs.h"

class scale_writer {
 public:
  // frame: scale_generator::frame(), whose states are those to come.
  // gzip_truth: truth.tsv.gz instead of truth.tsv.
  scale_writer(const universe& frame, const std::string& out_dir, const std::string& version, bool gzip_truth);

  // Creates the folders and starts the truth. Returns false with error set.
  bool open(std::string& error);

  // Writes the state as the table above says. Returns false with error
  // naming the state's entry or the file at fault.
  bool add_state(scale_state&& s, std::string& error);

  // Writes what waited for every state. Returns false with error set.
  bool finish(std::string& error);

  // The load files written, in the order the tables load (each state's
  // tables, then the national ones).
  const std::vector<load_file>& load_files() const { return loads_; }
  const scale_summary& summary() const { return summary_; }
  // Seconds per step, added up over the states ("state_rows", ...), then
  // those of finish(), in the order the steps first ran.
  const std::vector<std::pair<std::string, double>>& seconds() const { return seconds_; }

 private:
  // Adds the seconds since the last step to `step`.
  void step_done(const std::string& step);

  universe national_;  // the frame's states and the national lists gathered so far
  std::string out_, version_;
  bool gzip_truth_;
  amsii_row_builder rows_;
  universe_dpv_files dpv_;
  universe_rdi_files rdi_;
  elot_sections elot_;
  truth_file truth_;
  std::vector<load_file> loads_;
  scale_summary summary_;
  std::size_t states_ = 0;
  std::vector<std::pair<std::string, double>> seconds_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

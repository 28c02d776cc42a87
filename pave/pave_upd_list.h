// The tracking base record of a PAVE run and the write-back of the
// presort into the list: every placed piece gets its OEL Sequence in f7 of
// its stage row, from which the list export reads the PAVE fields
// (sequence in characters 1-7, container 9-13, package 15-17, piece 19-22).
//
// OEL Sequence: "%07d %05d-%03d-%04d (%05d-%03d-%02d) %s %s%s OEL=%s"
//   sequence in the whole presort, container, package within the container
//   (1 for a container's first portion, one more for each further one),
//   position in the package (from 1); group number, group sequence and
//   LEVEL; the 65 bars (empty when the encoder refuses the codes: such
//   pieces are counted, never given another piece's bars), a blank, the
//   tracking record (the base record with the level digit first) and the
//   routing code; the OEL text of the group's level
//   (presort/core/level_oel.h).
// The value is escaped on the main project connection:
//   "UPDATE stgiN SET f7='%s' WHERE apk=%d".
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <cstdint>
#include <string>

#include "pave/pave_run.h"
#include "presort/core/presort_records.h"

namespace pave {

// "00", the class's service type identifier (presort/core/imb_tracking.h),
// MAILERID and '0' up to 20 digits into run.imb_base, logged under "IMb
// tracking base record"; 0. -1 when MAILERID is not 6 or 9 digits (also
// when it is empty).
int imb_base_record(pave_run& run);

// What UpdList keeps between its calls within one run.
struct upd_list_state {
  int32_t last_container = -1;
  int32_t package = 0;
  const SORT_GROUP* last_group = nullptr;
  std::string oel;       // OEL text of the last group
  std::string tracking;  // tracking record of the last group
  int64_t imb_errors = 0;
};

// Writes `count` pieces of `group` (from its first piece when none of it
// was placed before, count + remaining == total; else from its current
// piece) into container `container`; total_placed counts the pieces placed
// in the run including these, and a count equal to it starts the run's
// numbering afresh. 0; -1 when an UPDATE fails (the pieces before it keep
// their f7). The group's last piece reached with pieces still owed ends
// the call with the "Premature End" entries (0; the pieces written keep
// their sequence).
int UpdList(pave_run& run, upd_list_state& state, SORT_GROUP& group, int32_t count, int32_t total_placed,
            int32_t container);

}  // namespace pave

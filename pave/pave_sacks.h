// The flats sacks of a PAVE run for Standard Mail and Periodicals: one set
// of builders, with the Periodicals differences chosen by the run's class.
//
// Sack limits (pave_run.h): maximum run.limits.tray_max pieces, minimum
// run.limits.tray_min (Standard Mail the smaller of 125 and 15 pounds of
// pieces, Periodicals 24). A sack is numbered when closed: a line carries
// the number of the sack being filled (run_tallies.sacks + 1).
//
// Carrier-route sacks (Sack_FLTS_CR, after Group_NON_FCM_CR):
//   1. direct sacks ("CRD") of every route group of at least the sack
//      minimum: one sack, or the even split of sack_split (pave_routes.h;
//      "HEAVY WARNING sacks (%d-%d)" when the last could keep the minimum
//      only with sacks above the maximum); fill check at LEVEL 0;
//   2. 5-digit sacks ("CR5") of the rest of the routes of one ZIP5
//      (Periodicals: only a run that reaches the sack minimum, which is
//      then the container minimum), filled by space_place;
//   3. Standard Mail: routes still holding pieces log "WARNING: There
//      should be no 3DG ECR groups" and wait for the residual step;
//      Periodicals: 3-digit sacks ("CR3") of them by 3-digit area, without
//      a minimum.
// Route pieces count in the large-route (125 or more at grouping) or
// small-route column; the 5-digit and 3-digit sacks are small-route
// (line of travel) sacks.
//
// Sacks of one level (Sack_FLTS_AUTO): 5-digit (3; "5DGS" for a scheme
// pack), 3-digit (5; "3DGS"), ADC (8), origin mixed ADC (9, Periodicals),
// mixed ADC (11); Standard Mail with NON_AUTO also 12, 14, 17, 20. The
// container minimum is the sack minimum except at the mixed levels and,
// Periodicals, for 3-digit sacks of the entry SCF; the bundle minimum is
// the package size (Standard Mail below LEVEL 11; Periodicals below 9 and
// from 12 to 17). Lines (pave_lines.h), by the group's LEVEL:
//   3 5DG ZIP; 4 5DGS scheme ZIP; 5 3DG prefix; 6 3DGS scheme prefix;
//   8 ADC ADC-code prefix; 9 OMX ADC-code; 11 MADC mixed ADC-code
// (the texts of the presort program's sacks, presort/flat_sacks.h).
// Decision: a mixed ADC sack's destination is the run's mixed destination
// line, as on the First-Class mixed ADC trays.
// Non-automation placements (12 to 20) get no line and no statement count;
// they are numbered in the list like every other placement.
// Standard Mail counts every placement in the statement columns with its
// entry-SCF part (route pieces of the entry ZIP also in the entry-ZIP
// part); Periodicals count nothing and write the package's zone text.
//
// Results: 0; -1 the level cannot be collected or a group LEVEL the sacks
// do not serve ("BAD LEVEL(%d)"); -999 a line or the write-back failed;
// -1000 a tag label failed; -6 a 5-digit or 3-digit route run failed.
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <cstdint>
#include <vector>

#include "pave/pave_groups.h"

namespace pave {

// The carrier-route sacks of the run's LEVEL_CRD groups; 0 also when there
// are none.
[[nodiscard]] int Sack_FLTS_CR(level_run& lr);

// The sacks of one run of route groups, groups[first..last] holding
// run_total pieces, label LEVEL 2 (5-digit, "CR5") or 1 (3-digit, "CR3").
// 0, -999 or -1000.
[[nodiscard]] int sack_cr_run(level_run& lr, std::vector<SORT_GROUP*>& groups, std::size_t first, std::size_t last,
                              int32_t run_total, int label_level);

// The sacks of one LEVEL from its packs.
[[nodiscard]] int Sack_FLTS_AUTO(level_run& lr, LEVEL sack_level);

}  // namespace pave

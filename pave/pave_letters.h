// The letters level steps of a PAVE run, one sequence for every class:
//   Standard Mail and Periodicals with CRIS_SORT: carrier-route groups
//     (Group_NON_FCM_CR, pave_routes.h);
//   5-digit scheme groups; Periodicals: 3-digit scheme groups; AADC groups;
//   mixed AADC groups;
//   the letter trays of all levels (Tray_LTRS, pave_fcm.h);
//   the residual step: the pieces no tray took into mixed AADC trays.
// A failing step logs its text under "ENTRY()" ("Group_LTRS_5DGS()
// ERROR:", "Group_NON_FCM_CR() ERROR:", "ERROR: Tray_STD_LTRS", ...).
// The check that every piece was sequenced is the caller's (pave_levels.h).
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include "pave/pave_run.h"

namespace pave {

// Runs the letters level steps of a letters run set up through init; false
// after logging the failure under the entry's name.
[[nodiscard]] bool run_letter_levels(pave_run& run);

}  // namespace pave

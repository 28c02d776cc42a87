// The flats level steps of a Standard Mail or Periodicals PAVE run:
//   with CRIS_SORT: carrier-route groups (Group_NON_FCM_CR, pave_routes.h)
//     and carrier-route sacks (Sack_FLTS_CR, pave_sacks.h);
//   per level of the automation pass (pave_groups.h: 5-digit scheme,
//     3-digit, ADC, Periodicals origin mixed ADC, mixed ADC): groups,
//     packs and sacks (Sack_FLTS_AUTO); the 5-digit groups of Standard Mail
//     are cut at the run's 5-digit package size;
//   Standard Mail with NON_AUTO: the same levels in the non-automation
//     pass (12, 14, 17, 20);
//   the residual step: every piece no sack took goes into the mixed ADC
//     sacks of its pass.
// A failing step logs its text under "ENTRY()" ("Group_NON_FCM_CR()
// ERROR:", "Sack_STD_FLTS_CR() ERROR:", "Pack_FLTS_ADC() ERROR:", "ERROR:
// Sack_PER_FLTS_AUTO", ...). The check that every piece was sequenced is
// the caller's (pave_levels.h).
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include "pave/pave_run.h"

namespace pave {

// Runs the flats level steps of a Standard Mail or Periodicals flats run
// set up through init (Periodicals: and its zone chart loaded); false after
// logging the failure under the entry's name.
[[nodiscard]] bool run_sack_levels(pave_run& run);

}  // namespace pave

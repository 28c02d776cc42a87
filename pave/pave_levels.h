// The level steps of a PAVE run (after init): grouping, packing and the
// containers of the run's class, then the residual step, which puts every
// piece no container took into the mixed level's containers, and the check
// that every loaded piece was placed and has its sequence in the list.
//
// Letters of every class: pave_letters.h; Standard Mail and Periodicals
// flats: pave_sack_levels.h (both through pave_std.h and pave_per.h).
// First-Class flats: per level (5-digit, 3-digit, ADC, mixed ADC) groups,
// packs and flat trays; with NON_AUTO the same four again in the
// non-automation pass.
//
// Failures are logged under "ENTRY()" with the failing builder's text
// ("Group_LTRS_5DGS() ERROR:", "ERROR: Tray_FCM_LTRS", ...); pieces that
// end without a sequence log "ERROR: Lost pieces" with the counts.
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include "pave/pave_run.h"

namespace pave {

// True when every loaded piece of the run was placed and sequenced.
[[nodiscard]] bool run_level_steps(pave_run& run);

}  // namespace pave

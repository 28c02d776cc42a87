// The Periodicals level steps of a PAVE run: groups, packs and the trays or
// sacks of every level.
#pragma once

#include "pave/pave_run.h"

namespace pave {

// Runs the Periodicals level steps of a run set up through init (and its
// zone chart loaded); false after logging the failure under the entry's
// name.
// Letters: pave_letters.h; flats: pave_sack_levels.h.
bool run_periodicals_levels(pave_run& run);

}  // namespace pave

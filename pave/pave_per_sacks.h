// Checks of the Periodicals flats sacks of a PAVE run.
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include <cstdint>

#include "pave/pave_run.h"
#include "presort/core/grouping_engine.h"

namespace pave {

// The small-bundle check of Periodicals flats: a package part of `bundle`
// pieces (not 0) below the run's package size is logged without title,
// "OMX Split bundle=%d sack=%d running_total=%d" when the package's group
// number has groups both collected and not collected for the origin mixed
// ADC sacks (split between two levels, so short by design), else "ERROR
// small-bundle=%d sack=%d running_total=%d"; -1. Otherwise 0.
int per_bundle_check(const grouping_engine& engine, const pave_run& run, int32_t group_number, int32_t bundle,
                     int32_t sack, int32_t running_total);

}  // namespace pave

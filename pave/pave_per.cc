/*
 * Sends Periodicals flats to the sack steps and other shapes to the letter steps.
 */
#include "pave/pave_per.h"

#include "pave/pave_letters.h"
#include "pave/pave_sack_levels.h"

namespace pave {

bool run_periodicals_levels(pave_run& run) {
  return run.shape == kShapeFlat ? run_sack_levels(run) : run_letter_levels(run);
}

}  // namespace pave

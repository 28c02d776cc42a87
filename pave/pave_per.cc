#include "pave/pave_per.h"

#include "pave/pave_letters.h"
#include "pave/pave_levels.h"

namespace pave {

bool run_periodicals_levels(pave_run& run) {
  return run.shape == kShapeFlat ? level_steps_not_built(run) : run_letter_levels(run);
}

}  // namespace pave

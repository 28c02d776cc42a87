// The tag labels of a PAVE run: the shared label writer
// (presort/core/tag_label.h) in its TAB form into the run's labels.txt,
// with the run's origin line, the labeling-list texts of the run's class
// columns and PAVE's own label rows (pave_label_choice.h); the mixed
// destination of a label is the run's own (First-Class: the origin's L201A
// line with "MXD"; others: the mixed ADC line of the entry ZIP).
//
// Thread-safety: one run at a time (pave_run.h).
#pragma once

#include "pave/pave_run.h"
#include "presort/core/tag_label.h"

namespace pave {

// The label writer's view of the run; the run must outlive it.
tag_label_run label_run_of(const pave_run& run);

}  // namespace pave

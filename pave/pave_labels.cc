/*
 * Fills in the label writer's settings from a run, replacing only the lookup of the mixed
 * destination text.
 */
#include "pave/pave_labels.h"

#include "pave/pave_label_choice.h"
#include "presort/core/label_texts.h"

namespace pave {

tag_label_run label_run_of(const pave_run& run) {
  tag_label_run labels;
  labels.labels = run.labels;
  labels.form = label_form::tab;
  labels.class_code = run.cls;
  labels.origin = run.entry.origin;
  labels.rows = kPaveLabelRows;
  labels.lookups = labeling_label_lookups(run.tables, run.columns, run.entry.zip, run.shape == kShapeFlat);
  // base is copied before the assignment, so other kinds reach the original lookup instead of
  // calling this lambda again.
  labels.lookups.destination = [&run, base = labels.lookups.destination](label_destination kind, const PIECE& first) {
    return kind == label_destination::origin_mixed ? run.entry.mixed_text : base(kind, first);
  };
  return labels;
}

}  // namespace pave

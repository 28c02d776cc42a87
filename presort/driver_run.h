// What every class driver's run shares: the set-up and its minimum, the
// grouping engine and the writers over the run's labeling tables, the first
// failure, and the end checks (the reconciliation and the flushes).
//
// A failure is recorded once as "DRIVER.STEP" (logged under "DRIVER()"), and
// every later step of the run sees failed(); the driver's outcome then names
// it, so the run ends as an abort, never as done.
//
// Thread-safety: a run belongs to the program's one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "presort/core/grouping_engine.h"
#include "presort/core/labeling_keys.h"
#include "presort/core/rate_counts.h"
#include "presort/core/report_page.h"
#include "presort/core/tag_label.h"
#include "presort/core/upd_list.h"
#include "presort/ravov_classes.h"

// The automation pieces a Standard Mail run needs (letters and flats).
inline constexpr int64_t kStandardMinimum = 200;

// The container limits of a class run.
struct driver_limits {
  int32_t package_size;
  int32_t container_minimum;
  int32_t container_maximum;
  mail_shape shape;
};

// Cuts the route groups still holding pieces into runs of one ZIP prefix of
// `digits` characters (5: one ZIP5, 3: one 3-digit prefix) and hands each
// run with its pieces to `take(run, pieces)`; false when `take` is.
template <typename Take>
bool for_route_runs(const std::vector<SORT_GROUP*>& routes, size_t digits, Take take) {
  std::vector<SORT_GROUP*> run;
  int32_t pieces = 0;
  const auto flush = [&]() {
    const bool ok = run.empty() || take(run, pieces);
    run.clear();
    pieces = 0;
    return ok;
  };
  for (SORT_GROUP* g : routes) {
    if (g->remaining <= 0) continue;
    if (!run.empty() && std::strncmp(run.front()->first->zip5, g->first->zip5, digits) != 0 && !flush()) return false;
    run.push_back(g);
    pieces += g->remaining;
  }
  return flush();
}

// Takes the next n pieces off a group (its current piece moves on, its
// remaining count drops by n); returns the first of them.
PIECE* take_pieces(SORT_GROUP& g, int32_t n);

class driver_run {
 public:
  driver_run(const class_run& run, const char* driver) : run_(run), driver_(driver) {}
  driver_run(const driver_run&) = delete;
  driver_run& operator=(const driver_run&) = delete;

  // Records the first failure as "DRIVER.STEP" and logs `text` (by default
  // "ERROR: STEP") under "DRIVER()"; returns false.
  bool fail(const std::string& step, const char* text = nullptr);
  bool failed() const { return !failure_.empty(); }

  // Groups or packs one level; false (failed at the builder, `text` logged
  // as fail() does) on an engine error.
  [[nodiscard]] bool group(const group_level& level, const char* text = nullptr);
  [[nodiscard]] bool pack(const pack_level& level, const char* text = nullptr);

  // The carrier-route groups (CRIS_SORT): the unmarked automation pieces
  // ordered by ZIP5 and route; every run of one ZIP5 and one route (not
  // blank) of at least `package` pieces becomes one group of LEVEL_CRD,
  // sequence 1, under a new group number, its pieces marked. *made holds
  // them in order. False (nothing recorded as failed: the driver logs its
  // own texts) when a group cannot be made.
  [[nodiscard]] bool group_routes(int32_t package, const char* add_routine, std::vector<SORT_GROUP*>* made);

  // The residual step of one kind (automation or not): every piece of the
  // kind still unplaced, left in a group or never grouped, goes into new
  // groups of `mixed_level` under one run number (made by `builder`), each
  // logged under "Residual"; *made holds them, none when nothing is left.
  // False (failed) on an engine error.
  [[nodiscard]] bool residual(bool automation, LEVEL mixed_level, const char* builder,
                              std::vector<SORT_GROUP*>* made);
  // The residual step, then one pack of `mixed_level` of what it made
  // (recorded under `add_pack`); *packed tells whether there was any.
  [[nodiscard]] bool residual_pack(bool automation, LEVEL mixed_level, const char* builder, const char* add_pack,
                                   bool* packed);

  const class_run& run() const { return run_; }
  const char* driver() const { return driver_; }
  presort_run_data& data() { return data_; }
  labeling_keys& keys() { return *keys_; }
  grouping_engine& engine() { return *engine_; }
  tag_label_writer& labels() { return *labels_; }
  presorted_list_writer& writer() { return *writer_; }
  int64_t automation_count() const { return automation_; }

 protected:
  // The set-up and the class minimum: false with *outcome set (failed, or
  // insufficient below `minimum` automation pieces). With `zones` the
  // reader rejects the pieces that have no zone in it.
  [[nodiscard]] bool set_up(int64_t minimum, driver_outcome* outcome, const zone_table* zones = nullptr);
  // Makes the keys, the engine, the presorted list writer, the label writer
  // and the report (its head is the driver's to set).
  void make_writers(const driver_limits& limits, qrpt_footer_kind footer);
  // Logs "Reconcile" (records, presorted, rejected) and checks that records =
  // presorted + rejected and that every piece read was placed and written
  // (and, when `also` is 0 or more, that it equals the pieces read too:
  // `also_name` names it in the log). False (failed) when they differ.
  bool reconcile(int64_t also = -1, const char* also_name = "");
  // Flushes one report file; false (failed at `step`) when it cannot be written.
  bool flush(std::FILE* file, const char* step);
  // The end of a Standard Mail run after its reconciliation: the presorted
  // list finished, the PS Form 3602 data written to pwiz.dat from `counts`
  // and the run's tray counts and `sacks`, then the labels (flushed at
  // `label_step`), the report and pwiz.dat flushed. False (failed) at the
  // first that fails.
  bool finish_standard(const rate_counts& counts, int32_t sacks, const char* label_step);
  // The outcome of a run whose end steps have all passed, or of a failed one.
  driver_outcome outcome() const;

  const class_run& run_;
  const char* driver_;
  presort_run_data data_;
  int64_t automation_ = 0;
  std::unique_ptr<labeling_keys> keys_;
  std::unique_ptr<grouping_engine> engine_;
  std::unique_ptr<presorted_list_writer> writer_;
  std::unique_ptr<tag_label_writer> labels_;
  std::unique_ptr<qualification_report> report_;
  std::string failure_;
};

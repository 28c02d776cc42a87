// What the two First-Class class drivers (fcmLetters, fcmFlats) share: the
// run's engine, writers and counters, the qualification report pages with
// their totals and rate summary, the residual step and the run's end.
//
// Report pages (q_rprt.txt, 80 columns):
//   page kind        title                                       counts end at
//   letters auto     "First Class LTRS/CRDS -- DMM 235.6"        45 53 61 69, running total "% 10d" at 70
//   letters presort  "First Class LTRS/CRDS -- DMM 235.5.2"      45
//   flats auto       "First-Class Mail Flats -- DMM 235.8.5/8.7" 46 54 62 70, running total "%6d" at 74
//   flats presort    "First-Class Mail Flats -- DMM 235.7"       46
// The first non-automation line closes the automation pages with a rule and
// "AUTOMATION TOTALS"; the end writes "NON-AUTOMATION TOTALS" (or the
// automation totals when there were no non-automation lines), then the rate
// summary block (a new page when more than 55 lines are used) and the footer.
//
// Residual step: after the last level of a kind (automation or not), every
// piece still unplaced - left in a group, or never grouped - becomes a group
// of the kind's mixed level under a new group number, is logged under
// "Residual", and is trayed, labelled, reported and numbered as that level.
//
// End: "Reconcile" is logged with records=N presorted=N rejected=N; records
// must equal presorted + rejected and every piece read must be placed, else
// the run fails. Then pwiz.dat gets the PS Form 3600-R data, and every
// output is flushed and checked.
//
// Failures are kept as the first one, "DRIVER.STEP" ("fcmLetters.UpdList()"
// and the like), logged once under "DRIVER()".
//
// Thread-safety: one fcm_run belongs to one run on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presort/core/grouping_engine.h"
#include "presort/core/labeling_keys.h"
#include "presort/core/rate_counts.h"
#include "presort/core/report_page.h"
#include "presort/core/tag_label.h"
#include "presort/core/upd_list.h"
#include "presort/driver_run.h"
#include "presort/ravov_classes.h"

// The First-Class minimum of automation pieces.
inline constexpr int64_t kFirstClassMinimum = 500;

// The report columns of one shape.
struct fcm_report_layout {
  const char* auto_title;
  const char* presort_title;
  const char* heading1;
  const char* auto_heading2;
  const char* presort_heading2;
  std::array<int, 4> rate_end;  // last column of the 5B, 3B, AB and MB counts
  int presort_end;              // last column of the Presort count
  int sum_column;               // where the totals' sum begins
  const char* sum_format;       // "% 10d" letters, "% 9d" flats
  int summary_width;            // width of a rate summary row
  std::array<const char*, 8> summary_rows;  // title, 5B, 3B, AB, MB, presort, (rule), total
};

extern const fcm_report_layout kLettersLayout;
extern const fcm_report_layout kFlatsLayout;

// The rate column of a First-Class LEVEL (3, 4, 12 to 20 and the rest), or
// -1 for a level no First-Class container has.
int fcm_rate_column(int level);

class fcm_run : public driver_run {
 public:
  fcm_run(const class_run& run, const char* driver, const fcm_report_layout& layout);

  // The set-up and the minimum: false with *outcome set (failed or
  // insufficient); true when the run goes on (the engine, writers and
  // report then exist).
  [[nodiscard]] bool start(const driver_limits& limits, driver_outcome* outcome);

  // Writes `count` placed pieces of `group` from `first` into `container`
  // (UpdList) and counts them in the rate column; false (failed) when the
  // writer fails.
  [[nodiscard]] bool write_pieces(const SORT_GROUP& group, const PIECE* first, int32_t count, int32_t container,
                                  bool scf);
  // Places the next `count` pieces of `group` into `container` (letters:
  // the engine's fill does this for flats), then writes them.
  [[nodiscard]] bool place(SORT_GROUP& group, int32_t count, int32_t container, bool scf);

  // Writes a body line; `presort` lines close the automation pages first.
  [[nodiscard]] bool report(const report_line& line, bool presort);
  // A report line with the count under its rate column and the running total.
  report_line counted_line(int level, int32_t count) const;


  // Totals, rate summary, reconciliation, pwiz.dat, flushes: the outcome.
  driver_outcome finish();

  const rate_counts& counts() const { return counts_; }

 private:
  bool close_automation_pages();
  bool write_totals(bool presort);
  bool write_rate_summary();

  const fcm_report_layout& layout_;
  rate_counts counts_;
  bool presort_pages_ = false;
};

/*
 * Takes grouped First-Class pieces into the presorted list, counts them by rate and prints them on
 * the qualification report. start() must succeed first, because it makes the writer and the
 * report. After that place() and write_pieces() feed counts_, which the page totals, the rate
 * summary and the final data in finish() read. The engine's pieces_placed is the running total on
 * report lines, so pieces are placed before their line is built. presort_pages_ turns true once
 * and never back, which fixes the page order: automation first, then non-automation.
 */
#include "presort/fcm_run.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/label_texts.h"
#include "presort/core/pwiz_3600r.h"

// The total column starts at 70 and is 10 wide, so it ends in column 79, the last of 80.
// counted_line() recognises letters by this object's address; a copy of the layout would get the
// flats running total.
const fcm_report_layout kLettersLayout{
    "First Class LTRS/CRDS -- DMM 235.6",
    "First Class LTRS/CRDS -- DMM 235.5.2",
    "Tray  Tray    Tray Tray  Group                                           Running",
    "No.   Size *  Lvl. ZIP   Destination        5B      3B      AB      MB     Total",
    "No.   Size *  Lvl. ZIP   Destination   Presort                             Total",
    {45, 53, 61, 69},
    45,
    70,
    "% 10d",
    41,
    {"Rate Summary                      Pieces", "Automation 5-Digit    (5B)", "Automation 3-Digit    (3B)",
     "Automation AADC       (AB)", "Automation Mixed AADC (MB)", "NonAutomation Presort", "",
     "Total FCM (letters or cards)"},
};

// Sums start at 71 and are 9 wide, while running totals start at 74 and are 6 wide, so both end in
// column 79.
const fcm_report_layout kFlatsLayout{
    "First-Class Mail Flats -- DMM 235.8.5/8.7",
    "First-Class Mail Flats -- DMM 235.7",
    "Tray      Tray  Tray  Pkg.  Pkg.                                           Rng. ",
    "No.   *   Lvl.  Zip   Lvl.  Destination      5B      3B      AB      MB    Total",
    "No.   *   Lvl.  Zip   Lvl.  Destination Presort                            Total",
    {46, 54, 62, 70},
    46,
    71,
    "% 9d",
    46,
    {"Rate Summary                           Pieces", "Automation 5-Digit      (5B)", "Automation 3-Digit      (3B)",
     "Automation ADC          (AB)", "Automation Mixed ADC    (MB)", "NonAutomation Presort", "",
     "Total FCM Flats"},
};

namespace {


// The format must take exactly one int, since the value is narrowed to int to match %d. The space
// flag keeps a blank before a number that fills its width.
std::string format_count(const char* format, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, int(value));
  return text;
}

// The pieces never grouped, in tree order.
}  // namespace

// kRate5B to kRateMB must stay consecutive, because counted_line() and write_totals() use column -
// kRate5B as an index into rate_end. A level not listed, such as a carrier route, gives -1.
int fcm_rate_column(int level) {
  switch (level) {
    case LEVEL_AUTO_5DG:
    case LEVEL_AUTO_5DGS: return kRate5B;
    case LEVEL_AUTO_3DG: return kRate3B;
    case LEVEL_AUTO_AADC:
    case LEVEL_AUTO_ADC: return kRateAB;
    case LEVEL_AUTO_MAAD:
    case LEVEL_AUTO_MADC: return kRateMB;
    case LEVEL_PRS_5DG:
    case LEVEL_PRS_3DG:
    case LEVEL_PRS_AADC:
    case LEVEL_PRS_ADC:
    case LEVEL_PRS_MAAD:
    case LEVEL_PRS_MADC: return kRate5D;
    default: return -1;
  }
}

fcm_run::fcm_run(const class_run& run, const char* driver, const fcm_report_layout& layout)
    : driver_run(run, driver), layout_(layout) {}

// The head is set before any body line can be written, so the first page already carries the
// automation title.
bool fcm_run::start(const driver_limits& limits, driver_outcome* outcome) {
  if (!set_up(kFirstClassMinimum, outcome)) return false;
  make_writers(limits, qrpt_footer_kind::standard);
  const qrpt_identity identity{nuv_config.PH_NAM, run_.origin, nuv_config.MAILID};
  report_->set_head(qualification_head(identity, layout_.auto_title, layout_.heading1, layout_.auto_heading2));
  return true;
}

// UpdList gets pieces_placed as it stands, and place() has already added this count: with 100
// placed before and 20 now, it receives 120. Pieces are counted only after the writer has accepted
// them.
bool fcm_run::write_pieces(const SORT_GROUP& group, const PIECE* first, int32_t count, int32_t container, bool scf) {
  if (writer_->UpdList(group, first, count, engine_->pieces_placed, container) != kUpdOk) {
    return fail(writer_->failure());
  }
  // The scf mark reaches the counters only for the 5B, 3B and AB columns; mixed and non-automation
  // pieces are counted without it.
  const int column = fcm_rate_column(group.level);
  counts_.add(column, count, scf && column >= kRate5B && column <= kRateAB);
  return true;
}

// Keeps the starting piece, then moves group.current past the placed ones: of 5 pieces, placing 3
// leaves current on the fourth and remaining at 2. The walk stops at group.last without following
// its next link, and current becomes null. The count must not exceed group.remaining, because the
// counters take all of it.
bool fcm_run::place(SORT_GROUP& group, int32_t count, int32_t container, bool scf) {
  const PIECE* first = group.current;
  for (int32_t k = 0; k < count && group.current != nullptr; ++k) {
    group.current = group.current == group.last ? nullptr : group.current->next;
  }
  group.remaining -= count;
  engine_->pieces_placed += count;
  return write_pieces(group, first, count, container, scf);
}

// The totals and footer must go out under the old head before set_head() changes the titles. Later
// calls return at once, so the automation totals are not repeated.
bool fcm_run::close_automation_pages() {
  if (presort_pages_) return true;
  presort_pages_ = true;
  if (!write_totals(false) || !report_->footer()) return fail("qrpt_footer()");
  const qrpt_identity identity{nuv_config.PH_NAM, run_.origin, nuv_config.MAILID};
  report_->set_head(qualification_head(identity, layout_.presort_title, layout_.heading1, layout_.presort_heading2));
  return true;
}

// Automation lines must all come before the first presort line, since the page switch cannot be
// undone and a later one would land on a presort page.
bool fcm_run::report(const report_line& line, bool presort) {
  if (presort && !close_automation_pages()) return false;
  if (!report_->line(line.text())) return fail("qrpt()");
  return true;
}

report_line fcm_run::counted_line(int level, int32_t count) const {
  report_line line;
  const int column = fcm_rate_column(level);
  const std::string n = format_count("%d", count);
  if (column >= kRate5B && column <= kRateMB) {
    line.put_end(layout_.rate_end[size_t(column - kRate5B)], n);
  } else {
    line.put_end(layout_.presort_end, n);
  }
  const int64_t placed = engine_->pieces_placed;
  if (&layout_ == &kLettersLayout) {
    line.put(70, format_count("% 10d", placed));
  } else {
    line.put(74, format_count("%6d", placed));
  }
  return line;
}

// Writes to the report directly rather than through report(), which could call
// close_automation_pages() again. Automation counts of 300, 100, 80 and 20 give a sum of 500.
bool fcm_run::write_totals(bool presort) {
  if (!report_->line(report_rule())) return fail("qrpt()");
  report_line line;
  int64_t sum = 0;
  if (presort) {
    line.put(0, "NON-AUTOMATION TOTALS");
    sum = counts_[kRate5D];
    line.put_end(layout_.presort_end, format_count("% 8d", sum));
  } else {
    line.put(0, "AUTOMATION TOTALS");
    for (int c = kRate5B; c <= kRateMB; ++c) {
      line.put_end(layout_.rate_end[size_t(c - kRate5B)], format_count("% 8d", counts_[c]));
      sum += counts_[c];
    }
  }
  line.put(layout_.sum_column, format_count(layout_.sum_format, sum));
  if (!report_->line(line.text())) return fail("qrpt()");
  return true;
}

bool fcm_run::write_rate_summary() {
  if (!report_->begin_summary(55)) return fail("qrpt()");
  const int width = layout_.summary_width;
  // The order must match summary_rows, where row i takes label i + 1. Label 6 is empty because the
  // rule stands there, and label 7 is the total.
  const int64_t rows[] = {counts_[kRate5B], counts_[kRate3B], counts_[kRateAB], counts_[kRateMB], counts_[kRate5D]};
  bool ok = report_->line("") && report_->line(layout_.summary_rows[0]);
  int64_t total = 0;
  for (size_t i = 0; i < 5; ++i) {
    report_line row(width);
    row.put(0, layout_.summary_rows[i + 1]).put_end(width - 1, format_count("% 8d", rows[i]));
    ok = ok && report_->line(row.text());
    total += rows[i];
  }
  report_line rule(width);
  rule.put_end(width - 1, "--------");
  report_line sum(width);
  sum.put(0, layout_.summary_rows[7]).put_end(width - 1, format_count("% 8d", total));
  ok = ok && report_->line(rule.text()) && report_->line(sum.text()) && report_->footer();
  if (!ok) return fail("qrpt_footer()");
  return true;
}

// After an earlier failure nothing more is written and the outcome is returned. Otherwise each
// step runs only if the one before succeeded, so the 3600-R data is written only from counts that
// reconciled and a list that was finished.
driver_outcome fcm_run::finish() {
  if (!failed()) {
    // The closing block: the last page's totals, then the rate summary.
    const bool totals = presort_pages_ ? write_totals(true) : write_totals(false);
    if (totals && write_rate_summary() && reconcile()) {
      if (writer_->finish() != kUpdOk) {
        fail(writer_->failure());
      } else if (!pwiz_3600r(run_.pwiz, nuv_config, counts_, labels_->trays(), run_.entry_zip)) {
        fail("pwiz_3600r()");
      } else {
        (void)(flush(run_.labels, "Tray_TLBL()") && flush(run_.report, "qrpt_footer()") &&
               flush(run_.pwiz, "pwiz_3600r()"));
      }
    }
  }
  return outcome();
}

/*
 * Drives the Periodicals report and counting for one run, from set-up to the final flushes.
 * start() reads the zone chart, fills the zone set-up and puts the automation head on the report.
 * Each portion then goes through place() or record(), which find its zone class, add it to the
 * counts by rate column and hand it to the presorted list, while report() writes body lines and
 * switches to the non-automation pages once. finish() turns the same counts into totals, rate
 * summary and zone summary, so all three agree, and reconciles their sum. Columns are numbered
 * from 1; the arrays behind them start at 0.
 */
#include "presort/per_run.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/label_texts.h"
#include "presort/core/zone_codes.h"

namespace {

constexpr int kSummaryLimit = 36;
constexpr int kSummaryWidth = 41;
constexpr int kSummaryCountColumn = 32;
constexpr int kSumEnd = 79;
constexpr const char* kZoneHeading =
    "       DDU COUNTY   DSCF   DADC    1/2      3      4      5      6      7      8";
constexpr const char* kZoneRule =
    "    ------ ------ ------ ------ ------ ------ ------ ------ ------ ------ ------";
constexpr const char* kSummaryRows[kPerColumns] = {
    "Carrier Route      (HD)", "Carrier Route      (CR)", "Automation 5-Digit (5B)", "Automation 3-Digit (3B)",
    "Automation ADC     (AB)", "Automation Mxd ADC (MB)", "NonAuto 5-Digit    (5B)", "NonAuto 3-Digit    (3B)",
    "NonAuto ADC        (AB)", "NonAuto Mixed ADC  (MB)"};
constexpr const char* kZoneRowNames[kPerColumns] = {"HD", "CR", "5B", "3B", "AB", "MB", "5B", "3B", "AB", "MB"};

// The value is narrowed to int to match the %d formats, so a count must fit an int. Each format
// must take exactly one int.
std::string format_count(const char* format, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, int(value));
  return text;
}

// The head of a Periodicals page: the publication block, then the class's
// two column-heading lines (each a list of texts at columns).
page_head periodicals_head(const std::string& origin, const char* title, std::vector<head_text> heading1,
                           std::vector<head_text> heading2, int short_counted) {
  page_head head;
  head.lines = {
      {{{0, "USPS Qualification Report"}, {39, "Publication:"}, {52, nuv_config.PUBNAM}}},
      {{{0, origin}, {39, "Pub. Number:"}, {52, nuv_config.PUBNUM}}},
      {{{0, title}, {39, "Edition:"}, {52, nuv_config.PUBEDT}}},
      {{{39, "Date:"}, {71, "Page:"}}, 45, 76},
      {},
      {std::move(heading1)},
      {std::move(heading2)},
  };
  head.counted = 9;
  head.short_lines = 4;
  head.short_counted = short_counted;
  return head;
}

}  // namespace

// The total slot grows by `pieces`, not by the sum of `classes`, so the two agree only when every
// piece of the portion has a class. record() turns away portions with unzoned pieces before it
// gets here.
bool per_zone_counts::add(int column, const zone_class_counts& classes, int32_t pieces) {
  if (column < 1 || column > kPerColumns) return false;
  auto& row = rows[size_t(column - 1)];
  for (size_t c = 0; c < size_t(kZoneClasses); ++c) row[c] += classes[c];
  row[size_t(kZoneClasses)] += pieces;
  return true;
}

int64_t per_zone_counts::column_total(int column) const {
  if (column < 1 || column > kPerColumns) return 0;
  return rows[size_t(column - 1)][size_t(kZoneClasses)];
}

std::string per_zone_code(const std::string& zone) {
  if (zone == "ICD") return "ID";
  if (zone == "SCF") return "SC";
  if (zone == "ADC") return "AD";
  return zone;
}

per_report_layout per_letters_layout(const std::string& origin) {
  per_report_layout layout;
  layout.auto_head =
      periodicals_head(origin, "PER LTRS -- DMM 707.23/707.24",
                       {{0, "Tray"}, {6, "Tray"}, {11, "Tray"}, {16, "Tray"}, {22, "Group"}, {75, "Rng."}},
                       {{0, "No."}, {6, "Size"}, {11, "Lvl."}, {16, "ZIP"}, {22, "Destination"}, {34, "Z"},
                        {38, "HD"}, {45, "CR"}, {52, "5B"}, {59, "3B"}, {65, "AB"}, {71, "MB"}, {75, "Total"}},
                       5);
  layout.nonauto_head = periodicals_head(
      origin, "PER LTRS -- Non-automated DMM 707.22",
      {{0, "Tray"}, {6, "Tray"}, {11, "Tray"}, {16, "Tray"}, {22, "Pkg."}, {27, "Pkg."}, {75, "Rng."}},
      {{0, "No."}, {6, "Size"}, {11, "Lvl."}, {16, "ZIP"}, {22, "Lvl."}, {27, "Dest"}, {39, "Z"}, {47, "5B"},
       {55, "3B"}, {63, "AB"}, {71, "MB"}, {75, "Total"}},
      5);
  // Each end is the last character of its heading: "HD" starts at 38 and is two long, so its
  // counts end at 39; "CR" at 45 gives 46.
  layout.auto_ends = {39, 46, 53, 60, 66, 72};
  layout.nonauto_ends = {47, 56, 64, 72};
  return layout;
}

per_report_layout per_flats_layout(const std::string& origin) {
  const std::vector<head_text> heading1 = {{0, "Sack"}, {6, "Sack"}, {11, "Sack"}, {17, "Pkg."}, {22, "Pkg."},
                                           {75, "Rng."}};
  const std::vector<head_text> lead = {{0, "No."}, {6, "Lvl."}, {11, "ZIP"}, {17, "Lvl."}, {22, "Dest"}, {34, "Z"}};
  // The leading columns are the same on both kinds of page; each kind appends its own rate columns
  // to a copy.
  std::vector<head_text> automation = lead;
  automation.insert(automation.end(),
                    {{38, "HD"}, {45, "CR"}, {52, "5B"}, {59, "3B"}, {65, "AB"}, {71, "MB"}, {75, "Total"}});
  std::vector<head_text> presort = lead;
  presort.insert(presort.end(), {{43, "5B"}, {52, "3B"}, {61, "AB"}, {70, "MB"}, {75, "Total"}});
  per_report_layout layout;
  layout.auto_head = periodicals_head(origin, "PER FLTS -- DMM 707.23/707.25", heading1, std::move(automation), 4);
  layout.nonauto_head =
      periodicals_head(origin, "PER FLTS -- Non-automated DMM 707.22", heading1, std::move(presort), 4);
  layout.auto_ends = {39, 46, 53, 60, 66, 72};
  layout.nonauto_ends = {44, 53, 62, 71};
  return layout;
}

// Sets the class code in the run and in its output, which must agree. Options 5 has bit 4 set and
// gives the NEWS class; options 3 does not. The per_run constructor passes its run on unchanged,
// so a caller that needs this code applies it first.
class_run per_class_run(const class_run& run) {
  class_run own = run;
  own.cls = per_class_code(run.options);
  own.output.cls = own.cls;
  return own;
}

int per_density_column(int32_t total) { return total < 125 ? 2 : 1; }

// Only the pointer `label_step` is kept, and finish() still uses it, so the text must outlive the
// run.
per_run::per_run(const class_run& run, const char* driver, per_report_layout layout, const char* label_step)
    : driver_run(run, driver), layout_(std::move(layout)), label_step_(label_step) {}

bool per_run::start(const driver_limits& limits, driver_outcome* outcome) {
  // The chart is read before the list, so that the reader rejects the
  // pieces it cannot price; a missing chart still ends the run only after
  // the class minimum.
  const bool charted = LoadZoneChart(kZoneChartFolder, run_.entry_zip, chart_) == 0;
  if (!set_up(kPeriodicalsMinimum, outcome, charted ? &chart_ : nullptr)) return false;
  if (!charted) {
    outcome->end = driver_end::no_zone_chart;
    outcome->pieces_read = automation_;
    return false;
  }
  // zone_setup_ holds the addresses of chart_ and mixed_, members of this same object, so a
  // per_run must stay where it is once started: a copy would still point into the old one.
  zone_setup_.zones = &chart_;
  zone_setup_.entry_zip = run_.entry_zip;
  zone_setup_.entry = labeling_destination_codes(data_.tables, data_.columns, run_.entry_zip);
  zone_setup_.scf_discount = nuv_config.SCF_DISCOUNT != 0;
  zone_setup_.adc_discount = nuv_config.ADC_DISCOUNT != 0;
  zone_setup_.piece_codes = labeling_piece_codes(data_.tables, data_.columns);
  zone_setup_.mixed = &mixed_;
  make_writers(limits, qrpt_footer_kind::periodicals);
  report_->set_head(layout_.auto_head);
  return true;
}

bool per_run::place(SORT_GROUP& group, int32_t count, int32_t container, int column, std::string* zone) {
  const PIECE* first = take_pieces(group, count);
  // Raised before record(), which passes it on as the number of the portion's last piece: after
  // 100 placed, a portion of 50 is handed over with 150. Callers that use record() directly must
  // have raised it themselves.
  engine_->pieces_placed += count;
  return record(group, first, count, container, column, zone);
}

bool per_run::record(const SORT_GROUP& group, const PIECE* first, int32_t count, int32_t container, int column,
                     std::string* zone) {
  const container_zone_result classes = container_zone(zone_setup_, first, count, container);
  if (classes.unzoned > 0) {
    // Name the first piece without a class: its prefix has no zone.
    container_zone_setup single = zone_setup_;
    // The pieces are tried again one at a time only to find the culprit, so these tries are kept
    // out of the mixed-zone report.
    single.mixed = nullptr;
    const PIECE* p = first;
    for (int32_t k = 0; k < count && p != nullptr; ++k, p = p->next) {
      if (container_zone(single, p, 1, container).unzoned > 0) break;
    }
    const std::string zip = p != nullptr ? p->zip5 : "";
    NUVLogErr(-1, "container_zone()", "ERROR: no zone for ZIP", zip.c_str());
    return fail("container_zone(" + zip + ")");
  }
  *zone = classes.zone;
  // A column outside 1 to 10 adds nothing here, and the zoned sum that finish() reconciles is then
  // short by these pieces.
  zones_.add(column, classes.counts, count);
  if (writer_->UpdList(group, first, count, engine_->pieces_placed, container) != kUpdOk) {
    return fail(writer_->failure());
  }
  return true;
}

// Runs its work once. The totals and footer end the automation pages first, then the head changes
// for the lines that follow. A failure inside write_totals() has already been recorded as
// "qrpt()", and the first failure is the one kept.
bool per_run::close_automation_pages() {
  if (nonauto_pages_) return true;
  nonauto_pages_ = true;
  if (!write_totals(false) || !report_->footer()) return fail("qrpt_footer()");
  report_->set_head(layout_.nonauto_head);
  return true;
}

// The switch is one-way: automation lines must all come before the first non-automation one, or
// they print under the non-automation head.
bool per_run::report(const report_line& line, bool nonautomation) {
  if (nonautomation && !close_automation_pages()) return false;
  if (!report_->line(line.text())) return fail("qrpt()");
  return true;
}

// Call it after the portion is placed, since the running counter is read here. Column 8 takes
// nonauto_ends[1], which is 56 for letters and 53 for flats; a column outside 1 to 10 leaves only
// the counter on the line.
report_line per_run::counted_line(int column, int32_t count) const {
  report_line line;
  const std::string n = format_count("%d", count);
  if (column >= 1 && column <= 6) {
    line.put_end(layout_.auto_ends[size_t(column - 1)], n);
  } else if (column >= 7 && column <= kPerColumns) {
    line.put_end(layout_.nonauto_ends[size_t(column - 7)], n);
  }
  line.put_end(kSumEnd, format_count("%6d", engine_->pieces_placed));
  return line;
}

// Sums one half only, columns 1 to 6 or 7 to 10, so the two totals lines together cover the run.
bool per_run::write_totals(bool nonautomation) {
  if (!report_->line(report_rule())) return fail("qrpt()");
  report_line line;
  line.put(0, "TOTALS");
  int64_t sum = 0;
  const int from = nonautomation ? 7 : 1;
  const int to = nonautomation ? kPerColumns : 6;
  for (int c = from; c <= to; ++c) {
    const int end = nonautomation ? layout_.nonauto_ends[size_t(c - 7)] : layout_.auto_ends[size_t(c - 1)];
    line.put_end(end, format_count("%d", zones_.column_total(c)));
    sum += zones_.column_total(c);
  }
  line.put_end(kSumEnd, format_count("%d", sum));
  if (!report_->line(line.text())) return fail("qrpt()");
  return true;
}

// `ok` short-circuits: after a failed line nothing more is written, though the sums still run on,
// and a single failure is recorded at the end.
bool per_run::write_summary() {
  if (!report_->begin_summary(kSummaryLimit)) return fail("qrpt()");
  bool ok = report_->line("") && report_->line("Rate Summary                      Pieces");
  int64_t total = 0;
  for (int c = 1; c <= kPerColumns; ++c) {
    report_line row(kSummaryWidth);
    // The count fills columns 32 to 39, level with the end of the 40-dash rule: 12345 has its
    // digits in 35 to 39.
    row.put(0, kSummaryRows[c - 1]).put(kSummaryCountColumn, format_count("% 8d", zones_.column_total(c)));
    ok = ok && report_->line(row.text());
    total += zones_.column_total(c);
  }
  report_line sum(kSummaryWidth);
  sum.put(0, "Total").put(kSummaryCountColumn, format_count("% 8d", total));
  ok = ok && report_->line(std::string(40, '-')) && report_->line(sum.text());
  ok = ok && report_->line("") && report_->line(kZoneHeading) && report_->line(kZoneRule);
  std::array<int64_t, kZoneClasses> sums{};
  for (int c = 1; c <= kPerColumns; ++c) {
    if (c == 7) ok = ok && report_->line("Non-Auto");
    // Two letters and a blank make three characters, then seven per class, so the first count ends
    // under the last letter of "DDU". The sums row starts with three blanks for the same reason.
    std::string row = std::string(kZoneRowNames[c - 1]) + " ";
    for (size_t k = 0; k < size_t(kZoneClasses); ++k) {
      row += format_count("%7d", zones_.rows[size_t(c - 1)][k]);
      sums[k] += zones_.rows[size_t(c - 1)][k];
    }
    ok = ok && report_->line(row);
  }
  std::string last = "   ";
  for (int64_t s : sums) last += format_count("%7d", s);
  ok = ok && report_->line(kZoneRule) && report_->line(last) && report_->footer();
  if (!ok) return fail("qrpt_footer()");
  return true;
}

driver_outcome per_run::finish() {
  if (!failed()) {
    // Every piece read is in one zone class, so the zone summary adds up.
    int64_t zoned = 0;
    for (int c = 1; c <= kPerColumns; ++c) zoned += zones_.column_total(c);
    // nonauto_pages_ tells which half is still open; the automation half was already totalled if
    // the pages have switched.
    if (write_totals(nonauto_pages_) && write_summary() && reconcile(zoned, "zoned")) {
      // Each closing step runs only if the one before it succeeded, and a run that failed earlier
      // skips them all and goes straight to its outcome.
      if (writer_->finish() != kUpdOk) {
        fail(writer_->failure());
      } else if (!mixed_.close()) {
        fail("m_rprt()");
      } else {
        (void)(flush(run_.labels, label_step_) && flush(run_.report, "qrpt_footer()"));
      }
    }
  }
  return outcome();
}

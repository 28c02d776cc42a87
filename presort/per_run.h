// What the Periodicals class drivers share: the set-up with the class
// minimum and the zone chart, the engine and writers, the zone class of
// every placed portion and its counts, the qualification report pages with
// their totals, rate summary and zone summary, and the run's end.
//
// Rate columns (Periodicals):
//   column  1 HD  2 CR  3 5B  4 3B  5 AB  6 MB   (automation and carrier route)
//           7 5B  8 3B  9 AB  10 MB              (non-automation)
// Zone counts: one row per rate column, eleven zone-class counts (the
// classes of container_zone.h: 0 DDU, 1 in-county, 2 DSCF, 3 DADC, 4 zones
// 1/2, 5 to 10 zones 3 to 8) and the row's total.
//
// Zone code of a report line: a one- or two-character zone text as it is;
// "ICD" as "ID", "SCF" as "SC", "ADC" as "AD".
//
// A piece whose prefix has no zone (a prefix not in use) is rejected by the
// reader ("no zone for ZIP prefix" in rejects.csv); one that still reaches
// a container without a zone class ends the run.
//
// Report end (after the totals): a page with the short head when more than
// 36 lines are counted, the rate summary (41-character rows, counts
// "% 8d" at column 32), then the zone summary:
//   "       DDU COUNTY   DSCF   DADC    1/2      3      4      5      6      7      8"
//   rows "HD", "CR", "5B", "3B", "AB", "MB" ("%-3s" then eleven "%7d"),
//   "Non-Auto", rows "5B", "3B", "AB", "MB", and the class sums.
// Periodicals runs leave pwiz.dat empty.
//
// Failures are kept as the first one, "DRIVER.STEP", logged once under
// "DRIVER()".
//
// Thread-safety: one per_run belongs to one run on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "presort/core/container_zone.h"
#include "presort/core/grouping_engine.h"
#include "presort/core/labeling_keys.h"
#include "presort/core/report_page.h"
#include "presort/core/tag_label.h"
#include "presort/core/upd_list.h"
#include "presort/core/zone_chart.h"
#include "presort/driver_run.h"
#include "presort/ravov_classes.h"

// The Periodicals minimum of automation pieces.
inline constexpr int64_t kPeriodicalsMinimum = 200;
// The Periodicals package size (carrier route, non-automation, flats) and
// the minimum of a tray or sack destination.
inline constexpr int32_t kPerRoutePackage = 6;
inline constexpr int32_t kPerTrayMinimum = 24;

// The class code of a Periodicals run from the option bits its driver is
// given: NEWS (bit 4) makes it 3, else 2.
constexpr mail_class per_class_code(int options) {
  return (options & 4) != 0 ? kClassPeriodicalsNews : kClassPeriodicals;
}
// The run with its class code (engine, labels, presorted list) taken from
// its option bits.
class_run per_class_run(const class_run& run);

// The rate column of a carrier-route group of `total` pieces: 2 (Basic)
// under 125, else 1 (High Density).
int per_density_column(int32_t total);
inline constexpr int kPerColumns = 10;  // rate columns 1 to 10

// The zone-class counts of the run by rate column.
struct per_zone_counts {
  // rows[column - 1][class], rows[column - 1][kZoneClasses] the row's total.
  std::array<std::array<int64_t, kZoneClasses + 1>, kPerColumns> rows{};

  // Adds a portion's class counts and its pieces to the row's total; false
  // for a column outside 1 to 10 (nothing counted).
  bool add(int column, const zone_class_counts& classes, int32_t pieces);
  int64_t column_total(int column) const;
};

// The report code of a zone text.
std::string per_zone_code(const std::string& zone);

// The page layout of one Periodicals class.
struct per_report_layout {
  page_head auto_head;
  page_head nonauto_head;
  std::array<int, 6> auto_ends;     // last column of the counts of columns 1 to 6
  std::array<int, 4> nonauto_ends;  // of columns 7 to 10
};

// The letters layout (trays).
per_report_layout per_letters_layout(const std::string& origin);
// The flats layout (sacks).
per_report_layout per_flats_layout(const std::string& origin);

class per_run : public driver_run {
 public:
  // `label_step` names the tag label writer in a failure of its flush.
  per_run(const class_run& run, const char* driver, per_report_layout layout, const char* label_step);

  // Set-up, minimum and zone chart: false with *outcome set (failed,
  // insufficient or no zone chart); true when the run goes on.
  [[nodiscard]] bool start(const driver_limits& limits, driver_outcome* outcome);

  // Places the next `count` pieces of `group` (from its current piece) in
  // `container`: their zone class (*zone), the zone counts of `column`,
  // the presorted list. False (failed) on a piece without a zone or a
  // failed write.
  [[nodiscard]] bool place(SORT_GROUP& group, int32_t count, int32_t container, int column, std::string* zone);
  // The same for `count` pieces from `first` that the caller has already
  // taken off `group` and counted as placed.
  [[nodiscard]] bool record(const SORT_GROUP& group, const PIECE* first, int32_t count, int32_t container, int column,
                            std::string* zone);

  // Writes a body line; a non-automation line first closes the automation
  // pages with their totals.
  [[nodiscard]] bool report(const report_line& line, bool nonautomation);
  // The count of `column` at its place and the placed-pieces counter.
  report_line counted_line(int column, int32_t count) const;

  // Totals, summaries, reconciliation, flushes: the outcome.
  driver_outcome finish();

  const per_zone_counts& zones() const { return zones_; }

 private:
  bool close_automation_pages();
  bool write_totals(bool nonautomation);
  bool write_summary();

  per_report_layout layout_;
  const char* label_step_;
  zone_table chart_;
  mixed_zone_report mixed_{"m_rprt.txt"};
  container_zone_setup zone_setup_;
  per_zone_counts zones_;
  bool nonauto_pages_ = false;
};

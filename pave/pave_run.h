// One PAVE presort run of the list management library: the state an entry
// (pave_exports.h) sets up step by step, and the set-up steps themselves.
//
// A run presorts the stage table of one list of the open project
// (lists/project_db.h). Its files are under the install root:
//   $NUV_ROOT/tmp/q_rprt.txt   qualification lines ("w"), open init..fini
//   $NUV_ROOT/tmp/labels.txt   tag labels, TAB form ("w"), open init..fini
// The labeling lists are read from ROOT/bin (the caller's root, which may
// be given as "C:\NUV..."), in the formats of presort/core/labeling_tables.h.
//
// Option bits of an entry and the configuration values they set:
//   4 NEWS, 8 CARDS, 16 NON_PROFIT, 32 NONMACHINABLE, 64 CRIS_SORT
//
// Limits (set_*_limits below), each truncated to a whole number:
//   letters  tray max L, min 85 % of L; without EMM_TRAY also the 1-foot
//            max L / 2 and min 85 % of that
//   FCM flats tray max T, min 71 % of T; the flat container min is that min
//   sacks    SACK_MAX (raised to 40 pounds) x 10000 / W pieces; min for
//            Standard Mail the smaller of 125 and the least n with
//            n x W >= 150000, for Periodicals 24
// A limit of 0 or below (also a weight of 0 or below, which never divides)
// fails the step.
//
// Thread-safety: one run at a time, on the caller's thread (the front end
// calls the entries from one thread).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/limb.h"
#include "presort/core/l201a.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/labeling_tables.h"
#include "presort/core/presort_levels.h"
#include "presort/core/presort_records.h"
#include "presort/core/rate_counts.h"
#include "presort/core/tag_label.h"
#include "presort/core/zone_chart.h"

namespace pave {

inline constexpr int32_t kOptionNews = 4;
inline constexpr int32_t kOptionCards = 8;
inline constexpr int32_t kOptionNonProfit = 16;
inline constexpr int32_t kOptionNonMachinable = 32;
inline constexpr int32_t kOptionCrisSort = 64;

// The least pieces of a list that is presorted.
inline constexpr int32_t kFirstClassMinimum = 500;
inline constexpr int32_t kOtherClassMinimum = 200;

// The run files, in their original form (mapped onto NUV_ROOT).
inline constexpr const char* kQualificationFile = "C:\\NUV\\tmp\\q_rprt.txt";
inline constexpr const char* kLabelsFile = "C:\\NUV\\tmp\\labels.txt";

struct run_limits {
  int32_t route_package_size = 0;  // carrier-route packages
  int32_t package_size = 0;
  int32_t package_size2 = 0;  // 5-digit package size of Standard Mail flats
  int32_t tray_max = 0;       // tray or sack maximum
  int32_t tray_min = 0;
  int32_t one_foot_max = 0;
  int32_t one_foot_min = 0;
  int32_t container_min = 0;  // flat container minimum
};

// What the run keeps of its entry.
struct entry_data {
  std::string zip;     // the entry ZIP5, as the caller gave it (never written to)
  std::string origin;  // the origin line of the tag labels
  int32_t list = 0;
  entry_scf scf;              // code, destination text, number
  std::string adc_code_text;  // Periodicals
  std::string mixed_text;     // the run's mixed destination line
  std::string mixed_code;
  l201a_origin l201a;          // the origin's L201A line
  int32_t county_number = 0;   // in-county test (Periodicals with CRIS_SORT); 0 none
  std::string county_state;
};

// The counters of a run, cleared by init and kept to its end: what the
// container builders placed and what the statement reads.
// Statement columns: 0 large carrier route, 1 small carrier route,
// 2 five-digit (with 5-digit scheme), 3 three-digit (with 3-digit scheme),
// 4 AADC or ADC, 5 mixed AADC or mixed ADC.
inline constexpr int kStatementColumns = 6;
struct run_tallies {
  int32_t running_total = 0;  // pieces placed in containers so far
  int32_t container = 0;      // the current (or last) tray
  int32_t sacks = 0;          // sacks closed
  tray_counts trays;          // trays labelled, by kind
  // The statement columns as the statements read them (pave_statements.h):
  // column c at c, its entry-SCF part at 11 + c, the entry-ZIP part of the
  // carrier-route columns at 22 + c.
  rate_counts columns;

  // Adds n pieces to a statement column (0 to 5; another is ignored).
  void add(int column, int64_t n, bool scf, bool entry_zip = false) {
    if (column < 0 || column >= kStatementColumns) return;
    columns.add(column, n, scf, entry_zip);
  }
};

struct pave_run {
  std::string entry_name;  // "PAVE_FCM_LTRS", ... (log titles)
  mail_class cls = kClassFirstClass;
  mail_shape shape = kShapeLetter;
  labeling_columns columns;
  labeling_tables tables;
  std::string imb_base;  // tracking base record, 20 digits
  run_limits limits;
  entry_data entry;
  bool cr_small_route = false;  // carrier-route containers sequenced by line of travel
  LIMB* pieces = nullptr;       // piece tree (pave_pieces.h), init..fini
  int32_t piece_count = 0;
  run_tallies tallies;
  std::FILE* q_rprt = nullptr;
  std::FILE* labels = nullptr;
  zone_table zones;
};

// Reads the configuration at `path` and applies the option bits (each value
// 1 when its bit is set, else 0). 0; -1 when the configuration cannot be
// read (its text logged under "set_windows_pwiz_config()").
int set_windows_pwiz_config(const char* path, int32_t options);

// The limits of the run's class from argument 4; 0, or -1 after logging
// the step's texts (module comment).
int letter_tray_limits(pave_run& run, int32_t tray_limit);
int flat_tray_limits(pave_run& run, int32_t tray_max);
int sack_limits(pave_run& run, int32_t piece_weight);

// Loads the labeling lists of ROOT/bin and selects the class columns
// (select_class_columns). 0, or -1 ("ERROR: labeling lists" logged with
// the loader's text under the entry's name).
int load_run_tables(pave_run& run, std::string_view root);

// The class columns of the labeling lists (the same columns as the
// presort program's, presort/core/labeling_lookup.h). Decision: First-Class
// takes mixed letters column 0 rather than keeping an earlier run's column.
labeling_columns select_class_columns(mail_class cls);

// Start of the run: entry SCF (-1, -2), Periodicals entry ADC (-3), the
// pieces (LoadPAVEList, -6 on a negative result), q_rprt.txt (-7) and
// labels.txt (-8); each failure logged with its code under "init()".
// Returns the piece count.
int init(pave_run& run, std::string_view where);

// End of the run: closes the run files and frees the piece tree.
void fini(pave_run& run);

// Removes q_rprt.txt and labels.txt of an earlier run, so that no stale
// report or label file stands beside a run that fails before writing its
// own. False (logged "ERROR: remove(FILE) failed" under "init()") when one
// exists and cannot be removed.
[[nodiscard]] bool remove_run_files();

// The Periodicals zone chart USPSZONE.<entry prefix> from the caller's
// root (the list library's chart reader, presort/core/zone_chart.h); 0, -1,
// -2 as LoadZoneChart.
int LoadZoneChart(pave_run& run, std::string_view root);

// The zone text of a package by its first piece: "ICD" (in county, in the
// entry ZIP), "IC" (in county), "SCF" (the entry SCF code), "ADC" (the
// entry ADC code text), else the zone digit of its prefix ("" without one).
std::string package_zone_text(const pave_run& run, const PIECE& first);

// A Periodicals run, with or without NEWS.
inline bool is_periodicals(const pave_run& run) {
  return run.cls == kClassPeriodicals || run.cls == kClassPeriodicalsNews;
}

}  // namespace pave

// The set-up that every class driver runs first (`init`).
//
//   step  what                                         failure (logged under "init()")       result
//   1     a fresh run: the grouping engine, its pools, -                                      -
//         the level statistics and the report pages
//         are made by the driver after this set-up
//   2     load the labeling tables of the bin folder   "OPEN ERROR: l00.dat" PATH            -9
//         (l00.dat is read whole with them)            the loader's "FATAL: ..." entry       -10
//         and resolve the entry ZIP's SCF              "SCF ERROR: Entry Zip(%s)"            -1
//                                                      "SCF ERROR: L002 empty SCF
//                                                       destination for Entry Zip(%s)"       -2
//   3     Periodicals: the entry ZIP's ADC             "ADC ERROR: Entry Zip(%s)"            -3
//   4     read the coded list (read_delimited)         "ERROR: LoadPAVEList()"               -5
//         and log "List Detail": "Automated Count (%d)"
// Returns the automation piece count.
//
// Thread-safety: one set-up belongs to one run on one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "presort/core/labeling_lookup.h"
#include "presort/core/labeling_tables.h"
#include "presort/core/presort_input.h"
#include "presort/core/presort_levels.h"

enum presort_init_result : int {
  kInitNoScf = -1,
  kInitEmptyScf = -2,
  kInitNoAdc = -3,
  kInitListError = -5,
  kInitNoL00 = -9,
  kInitTables = -10,
};

// What the set-up gives the class driver.
struct presort_run_data {
  labeling_tables tables;
  labeling_columns columns;
  entry_scf entry;               // the entry SCF (code, text, 3 digits)
  level_destination entry_adc;   // Periodicals: the entry ADC
  presort_pieces pieces;
};

struct presort_init_args {
  std::string bin_folder;     // where the labeling tables and l00.dat are
  std::string_view entry_zip; // the origin's ZIP5
  mail_class cls = kClassFirstClass;
  std::FILE* list = nullptr;     // the coded list, at its start
  int32_t filter = 0;            // the -f bitmap
  std::FILE* rejects = nullptr;  // rejects.csv
  const zone_table* zones = nullptr;  // Periodicals: the zone chart the reader rejects unzoned pieces by
};

// Runs the steps above into `run` (REQUIRES: fresh). Returns the automation
// piece count or a presort_init_result.
[[nodiscard]] int64_t presort_init(const presort_init_args& args, presort_run_data& run);

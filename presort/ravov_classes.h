// The presort program's mail classes and the end of a run.
//
//   CLASS      pipe title             mail class            shape
//   FCM_LTRS   "First-Class Letters"  First-Class           letter (card with CARDS)
//   FCM_FLTS   "First-Class Flats"    First-Class           flat
//   STD_LTRS   "Standard Letters"     Standard Mail         letter
//   STD_FLTS   "Standard Flats"       Standard Mail         flat
//   PER_LTRS   "Periodical Letters"   Periodicals (NEWS)    letter
//   PER_FLTS   "Periodical Flats"     Periodicals (NEWS)    flat
//
// A class driver reports how its run ended (driver_outcome); run_end turns
// that into the last pipe message and the program's exit:
//   | driver end      | pipe message                                   | exit                        |
//   |-----------------|------------------------------------------------|-----------------------------|
//   | complete        | "-done- grps=G pcs=P " (trailing blank)        | normal                      |
//   | no zone chart   | "-abort- Hint: Load the USPS ZoneChart (See    | "USPS ZoneChart"            |
//   |                 |  page 12 MANUAL)"                              |                             |
//   | insufficient    | "-abort- Insufficient pieces --  Menu->Logs->  | "Insufficient Pieces"       |
//   |                 |  Mail Preparation"                             |                             |
//   | failed          | "-abort- DRIVER.STEP" (what failed)            | "Presort Driver Failure"    |
// A run whose driver failed never ends as done: counts of zero would read
// as an empty but good presort.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "presort/core/presort_levels.h"
#include "presort/core/presort_setup.h"
#include "presort/core/upd_list.h"

struct driver_outcome;

// What a class driver is given.
struct class_run {
  const char* name = "";  // the CLASS value
  std::string origin;     // "CITY ST ZIP5"
  int options = 0;        // 2; Periodicals with NEWS 6 (bit 4: NEWS)
  std::string entry_zip;  // the origin's ZIP5
  mail_class cls = kClassFirstClass;  // Periodicals with NEWS: kClassPeriodicalsNews
  std::FILE* list = nullptr;          // the coded list, at its start
  int32_t filter = 0;                 // the -f bitmap
  std::string bin_folder;             // the labeling tables and l00.dat
  // The run's report outputs, open for writing; the program closes them,
  // the driver flushes and checks what it wrote.
  std::FILE* labels = nullptr;  // labels.dat
  std::FILE* report = nullptr;  // q_rprt.txt
  std::FILE* pwiz = nullptr;    // pwiz.dat
  // The presorted list writer's files, switches and PANIC EXIT sink; the
  // driver adds the OEL code lookups of its labeling lists.
  presorted_list_settings output;
};

struct presort_class {
  const char* name;   // the CLASS value
  const char* title;  // the pipe message sent before the driver runs
  mail_class cls;     // Periodicals become kClassPeriodicalsNews with NEWS
  bool letters;       // letters (or cards) rather than flats
  driver_outcome (*driver)(const class_run& run);
};

// The class of a CLASS value, or nullptr.
const presort_class* find_presort_class(std::string_view name);

enum class driver_end { complete, failed, no_zone_chart, insufficient };

struct driver_outcome {
  driver_end end = driver_end::failed;
  int64_t pieces_read = 0;    // automation pieces read
  int64_t minimum = 0;        // the class minimum (insufficient)
  std::string failure;        // what failed, e.g. "fcmLetters.init()" (failed)
  int64_t containers = 0;     // the number of the last container written
  int64_t pieces_placed = 0;  // pieces placed in containers
};

struct run_ending {
  std::string message;  // the last pipe message
  std::string log;      // logged before the message when not empty
  const char* reason;   // pgm_exit reason
  bool normal;          // normal (exit 0) or abnormal (exit 1) end
};

// The zone-chart hint names the configuration manual's place
// (zone_chart_hint, presort/core/zone_chart.h).
run_ending run_end(const driver_outcome& outcome);

// The option bits of a class run: 2, with bit 4 for Periodicals with NEWS.
int class_options(const presort_class& cls, bool news);

// The mail class code of a run: Periodicals with NEWS is its own code.
mail_class run_mail_class(const presort_class& cls, bool news);

// The set-up every driver runs first (presort/core/presort_setup.h), with
// rejects.csv created in the work directory (the current one) and the
// optional zone chart the reader rejects unzoned pieces by. True with
// the automation count in *automation; false with *failed set to the
// driver's failure ("CLASS.rejects_open()" or "CLASS.init()").
[[nodiscard]] bool class_setup(const class_run& run, presort_run_data& data, int64_t* automation,
                               driver_outcome* failed, const zone_table* zones = nullptr);

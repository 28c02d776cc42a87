// The six PAVE entries: the run order of one presort of a list.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "pave/pave_exports.h"
#include "pave/pave_levels.h"
#include "pave/pave_run.h"
#include "pave/pave_statements.h"
#include "pave/pave_upd_list.h"
#include "presort/std_flats.h"

namespace {

using pave::pave_run;

// What sets one entry apart from the other five. run_entry starts from these values but may refine
// the class and the shape, so later steps go by run.cls and run.shape, not by this record.
struct entry_kind {
  const char* name;
  mail_class cls;  // Periodicals: class 3 with option bit 4
  mail_shape shape;
};

// The flats size serves First-Class flats and the 3-digit and ADC packages of Standard flats. The
// 5-digit size of Standard flats depends on the piece weight and comes from
// std_flats_5dg_package_size.
constexpr int32_t kLettersPackageSize = 150;
constexpr int32_t kFlatsPackageSize = 10;
constexpr int32_t kStandardRoutePackageSize = 10;
constexpr int32_t kPeriodicalsRoutePackageSize = 6;

// A format with a single %d simply ignores b, so one helper serves lines with one number and with
// two.
void log_number(const char* format, int32_t a, int32_t b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, int(a), int(b));
  NUVLog("Package Detail", text, nullptr);
}

// The length test comes first, so the loop stays inside the text; "1220" and "12208-1001" both
// fail on it.
bool five_digits(const char* zip) {
  if (std::strlen(zip) != 5) return false;
  for (int i = 0; i < 5; ++i) {
    if (zip[i] < '0' || zip[i] > '9') return false;
  }
  return true;
}

// Step 5: the run's mixed destination line and code.
void set_mixed_destination(pave_run& run, const std::string& location) {
  if (run.cls == kClassFirstClass) {
    if (Set_FCM_L201(run.tables, run.entry.l201a, run.entry.zip) != 0) {
      NUVLogErr(0, location.c_str(), "Set_FCM_L201() failed", run.entry.zip.c_str());  // the run goes on
    }
    // An entry prefix without a line takes its mixed ADC, as the presort
    // program does, so no mixed container goes out without a destination.
    const mixed_destination mixed =
        origin_mixed_destination(run.tables, run.columns, run.entry.zip, run.shape == kShapeFlat);
    run.entry.mixed_text = mixed.text;
    run.entry.mixed_code = mixed.code;
    // First-Class is finished here; going on would replace its line and code with those of the
    // other classes' levels.
    return;
  }
  const destination_level level =
      run.shape == kShapeFlat ? destination_level::mixed_flats : destination_level::mixed_letters;
  const level_destination d = destination_of(run.tables, run.columns, level, run.entry.zip);
  run.entry.mixed_text = d.text;
  run.entry.mixed_code = d.code_text;
}

// Step 6: package sizes and container limits. False after logging the
// failed step.
bool set_limits(pave_run& run, int32_t tray_limit, const std::string& location) {
  // Every shape but flats takes the letter branches, so First-Class cards get letter package sizes
  // and letter tray limits.
  const bool flats = run.shape == kShapeFlat;
  const bool periodicals = run.cls == kClassPeriodicals || run.cls == kClassPeriodicalsNews;
  pave::run_limits& l = run.limits;
  int rc = 0;
  // Preset for the two letter branches; the flats branches replace it before their call, so the
  // shared error line at the end names the step that failed.
  const char* step = "letter_tray_limits() ERROR:";
  if (run.cls == kClassFirstClass) {
    l.package_size = flats ? kFlatsPackageSize : kLettersPackageSize;
    log_number("5DG/3DG/ADC package size = %d", l.package_size);
    if (flats) {
      step = "flat_tray_limits() ERROR:";
      rc = pave::flat_tray_limits(run, tray_limit);
    } else {
      rc = pave::letter_tray_limits(run, tray_limit);
    }
  } else if (!flats) {
    l.route_package_size = periodicals ? kPeriodicalsRoutePackageSize : kStandardRoutePackageSize;
    l.package_size = kLettersPackageSize;
    log_number("Carrier Route package size = %d", l.route_package_size);
    log_number("5DG/3DG/ADC package size = %d", l.package_size);
    rc = pave::letter_tray_limits(run, tray_limit);
  } else {
    step = "sack_limits() ERROR:";
    rc = pave::sack_limits(run, tray_limit);
    if (periodicals) {
      // Periodicals flats use 6 for all three sizes whatever the weight, so these are set without
      // looking at rc; a failed sack_limits still ends the run below.
      l.route_package_size = l.package_size = l.package_size2 = kPeriodicalsRoutePackageSize;
      log_number("Carrier Route package size = %d", l.route_package_size);
      log_number("5DG/3DG/ADC package size = %d", l.package_size);
    } else if (rc == 0) {
      l.route_package_size = kStandardRoutePackageSize;
      l.package_size = kFlatsPackageSize;
      // Computed only once sack_limits has accepted the weight. A weight of 3125 gives packages of
      // 15, one of 3126 gives 10.
      l.package_size2 = std_flats_5dg_package_size(tray_limit);
      log_number("Carrier Route package size = %d", l.route_package_size);
      log_number("5DG package size = %d -- 3DG/ADC package size = %d", l.package_size2, l.package_size);
    }
  }
  if (rc != 0) NUVLogErr(0, location.c_str(), step, nullptr);
  return rc == 0;
}

// Steps 8 to 10 (and 12's count) once the run is set up; the run's files are closed by the caller.
int32_t load_and_presort(pave_run& run, const char* root, const char* where, const std::string& location) {
  // A negative result of init is an error code, such as -7, and is turned into 0, because a
  // negative result of an entry means a list below its class minimum.
  const int count = pave::init(run, where);
  if (count < 0) {
    char text[64];
    std::snprintf(text, sizeof text, "init() ERROR: %d", count);
    NUVLogErr(count, location.c_str(), text, nullptr);
    return 0;
  }
  const int32_t minimum = run.cls == kClassFirstClass ? pave::kFirstClassMinimum : pave::kOtherClassMinimum;
  if (count < minimum) {
    char text[96];
    std::snprintf(text, sizeof text, "%d pieces, fewer than the class minimum %d", count, int(minimum));
    NUVLog(location.c_str(), text, nullptr);
    // 499 pieces give -499 in a First-Class run, while a Standard run goes on with them. A count
    // of 0 gives 0, the same value as a failure.
    return -count;
  }
  // The zone chart is read only after the minimum test, so a Periodicals list that is too short
  // gets its negative count even when there is no chart.
  if ((run.cls == kClassPeriodicals || run.cls == kClassPeriodicalsNews) && pave::LoadZoneChart(run, root) != 0) {
    return 0;
  }
  if (!pave::run_level_steps(run)) return 0;
  // Step 11: the statement data of First-Class and Standard Mail runs.
  if (!pave::write_statement(run, {run.tallies.columns, run.tallies.trays, run.tallies.sacks})) return 0;
  return count;
}

// Common body of the six entries. The order matters: the configuration is read before class, shape
// and Mailer ID are taken from it, and the labeling lists are loaded before the destinations are
// looked up.
int32_t run_entry(const entry_kind& kind, const char* root, const char* origin, const int32_t* options,
                  const int32_t* tray_limit, const int32_t* list, const char* where, const char* entry_zip,
                  const char* config_path) {
  const std::string location = std::string(kind.name) + "()";
  // Checked before any pointer is read. This refusal and the entry ZIP's return before the files
  // are removed, so they leave an earlier run's output in place.
  if (root == nullptr || origin == nullptr || options == nullptr || tray_limit == nullptr || list == nullptr ||
      where == nullptr || entry_zip == nullptr || config_path == nullptr) {
    NUVLogErr(0, location.c_str(), "ERROR: null argument", nullptr);
    return 0;
  }
  if (!five_digits(entry_zip)) {
    NUVLogErr(0, location.c_str(), ("ERROR: Entry Zip(" + std::string(entry_zip) + ") is not 5 digits").c_str(),
              nullptr);
    return 0;
  }
  // No earlier run's statement, report or labels may stand for this one,
  // whatever happens.
  if (!pave::remove_statement_file() || !pave::remove_run_files()) return 0;
  // Steps 1 to 4: configuration, class and shape, labeling lists, tracking record.
  if (config_path[0] != '\0' && pave::set_windows_pwiz_config(config_path, *options) != 0) return 0;
  auto run = std::make_unique<pave_run>();
  run->entry_name = kind.name;
  // NEWS is read straight from the option bits and so works without a configuration file. CARDS is
  // read from nuv_config, which the bits reach only through set_windows_pwiz_config, called when
  // config_path is not empty.
  run->cls = kind.cls == kClassPeriodicals && (*options & pave::kOptionNews) != 0 ? kClassPeriodicalsNews : kind.cls;
  run->shape = kind.cls == kClassFirstClass && kind.shape == kShapeLetter && nuv_config.CARDS != 0 ? kShapeCard
                                                                                                  : kind.shape;
  if (pave::load_run_tables(*run, root) != 0) return 0;
  if (pave::imb_base_record(*run) != 0) {
    NUVLogErr(0, location.c_str(), "ERROR: IMb Mailer ID", nuv_config.MAILERID);
    return 0;
  }
  // Steps 5 to 7: entry, limits, county.
  run->entry.zip = entry_zip;
  run->entry.origin = origin;
  // Needs the entry ZIP set above and the tables of load_run_tables.
  set_mixed_destination(*run, location);
  if (!set_limits(*run, *tray_limit, location)) return 0;
  if ((run->cls == kClassPeriodicals || run->cls == kClassPeriodicalsNews) && nuv_config.CRIS_SORT != 0) {
    run->entry.county_number = nuv_config.COUNTY_NUMBER;
    run->entry.county_state = nuv_config.COUNTY_STATE;
  }
  run->entry.list = *list;
  // The result is kept so that fini runs on every outcome, also after a failed init or a list
  // below the minimum. The earlier returns skip fini, as init has not run by then.
  const int32_t result = load_and_presort(*run, root, where, location);
  pave::fini(*run);
  return result;
}

constexpr entry_kind kFcmLetters{"PAVE_FCM_LTRS", kClassFirstClass, kShapeLetter};
constexpr entry_kind kFcmFlats{"PAVE_FCM_FLTS", kClassFirstClass, kShapeFlat};
constexpr entry_kind kStdLetters{"PAVE_STD_LTRS", kClassStandard, kShapeLetter};
constexpr entry_kind kStdFlats{"PAVE_STD_FLTS", kClassStandard, kShapeFlat};
constexpr entry_kind kPerLetters{"PAVE_PER_LTRS", kClassPeriodicals, kShapeLetter};
constexpr entry_kind kPerFlats{"PAVE_PER_FLTS", kClassPeriodicals, kShapeFlat};

}  // namespace

// Defines one exported function and its underscore name. The three unused pointers have no names
// and are not passed on, so a caller may give null for them.
#define PAVE_ENTRY(name, kind)                                                                                 \
  int32_t name(const char* root, const char* origin, int32_t* options, int32_t* tray_limit, int32_t* list,     \
               int32_t*, int32_t*, int32_t*, const char* where, const char* entry_zip, const char* config_path) { \
    return run_entry(kind, root, origin, options, tray_limit, list, where, entry_zip, config_path);            \
  }                                                                                                            \
  NUV_EXPORT_UNDERSCORE(name)

// The second argument alone decides class, shape and log name, so it must be the record that
// matches the function's name.
PAVE_ENTRY(PAVE_FCM_LTRS, kFcmLetters)
PAVE_ENTRY(PAVE_FCM_FLTS, kFcmFlats)
PAVE_ENTRY(PAVE_STD_LTRS, kStdLetters)
PAVE_ENTRY(PAVE_STD_FLTS, kStdFlats)
PAVE_ENTRY(PAVE_PER_LTRS, kPerLetters)
PAVE_ENTRY(PAVE_PER_FLTS, kPerFlats)

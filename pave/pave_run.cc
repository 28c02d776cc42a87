/*
 * Prepares one PAVE run and ends it. The configuration has to be read first, because the letter
 * and sack limit steps take EMM_TRAY and SACK_MAX from the global nuv_config. load_run_tables has
 * to come before init, which looks the entry up in those tables before it loads the pieces and
 * opens the two output files. Steps report failure as a negative code after logging, and fini
 * closes whatever had been opened by then.
 */
#include "pave/pave_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/config.h"
#include "common/log.h"
#include "common/paths.h"
#include "pave/pave_pieces.h"
#include "platform/file.h"
#include "presort/fcm_flats.h"
#include "presort/fcm_letters.h"
#include "presort/std_flats.h"

namespace pave {
namespace {

constexpr int32_t kPeriodicalsSackMinimum = 24;

// Hands all four numbers to the format; one with only two conversions ignores the rest. Text
// beyond 159 characters is cut.
void log_limits(const char* title, const char* format, int a, int b, int c = 0, int d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  NUVLog(title, text, nullptr);
}

void log_limit_error(const char* location, const char* message, const char* format, int a, int b, int c = 0,
                     int d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  NUVLogErr(-1, location, message, text);
}

// Opens a run file "w"; logs "OPEN ERROR: PATH" with code under "init()".
// Decision: the message names the path as mapped onto NUV_ROOT.
std::FILE* open_run_file(const char* original, int code) {
  const std::string path = nuv_map_path(original);
  std::FILE* f = platform::open_file(path.c_str(), "w");
  if (f == nullptr) NUVLogErr(code, "init()", ("OPEN ERROR: " + path).c_str(), std::strerror(errno));
  return f;
}

}  // namespace

// Success is judged by the message buffer staying empty. On failure the function returns before
// any option bit is applied.
int set_windows_pwiz_config(const char* path, int32_t options) {
  char message[kConfigMessageSize];
  ReadConfig(path, 0, message, 8);
  if (message[0] != '\0') {
    NUVLogErr(-1, "set_windows_pwiz_config()", message, nullptr);
    return -1;
  }
  // Each flag is assigned both ways, so a clear bit also switches off a value the file had set.
  // Options 72 (8 + 64) turn on CARDS and CRIS_SORT and turn the other three off.
  nuv_config.NEWS = (options & kOptionNews) != 0;
  nuv_config.CARDS = (options & kOptionCards) != 0;
  nuv_config.NON_PROFIT = (options & kOptionNonProfit) != 0;
  nuv_config.NONMACHINABLE = (options & kOptionNonMachinable) != 0;
  nuv_config.CRIS_SORT = (options & kOptionCrisSort) != 0;
  return 0;
}

int letter_tray_limits(pave_run& run, int32_t tray_limit) {
  const bool emm = nuv_config.EMM_TRAY != 0;
  // The leading :: picks the global type, which this function's own name would otherwise hide.
  const ::letter_tray_limits l = letter_tray_limits_of(tray_limit, emm);
  // Stored before the check, so a rejected limit still stays in run.limits: limit 1 leaves maximum
  // 1 and minimum 0.
  run.limits.tray_max = l.two_foot_max;
  run.limits.tray_min = l.two_foot_min;
  run.limits.one_foot_max = l.one_foot_max;
  run.limits.one_foot_min = l.one_foot_min;
  // EMM trays have no 1-foot size and their 1-foot limits are 0, so those are tested only without
  // EMM.
  const bool positive = l.two_foot_max > 0 && l.two_foot_min > 0 && (emm || (l.one_foot_max > 0 && l.one_foot_min > 0));
  if (!positive) {
    if (emm) {
      log_limit_error("letter_tray_limits()", "ERROR: Tray limits must be greater than zero.",
                      "EMM-tray min/max(%d/%d))", l.two_foot_min, l.two_foot_max);
    } else {
      log_limit_error("letter_tray_limits()", "ERROR: Tray limits must be greater than zero.",
                      "big-tray min/max(%d/%d) small-tray min/max(%d/%d)", l.two_foot_min, l.two_foot_max,
                      l.one_foot_min, l.one_foot_max);
    }
    return -1;
  }
  if (emm) {
    log_limits("EMM Tray Detail", "minimum %d -- maximum %d", l.two_foot_min, l.two_foot_max);
  } else {
    log_limits("Letter Tray Detail", "Letter tray minimum 1ft. %d 2ft. %d -- Letter tray maximum 1ft. %d 2ft. %d",
               l.one_foot_min, l.two_foot_min, l.one_foot_max, l.two_foot_max);
  }
  return 0;
}

// The container minimum is the same number as the tray minimum. A maximum of 100 gives 71; a
// maximum of 1 gives 0.71, cut to 0, and fails.
int flat_tray_limits(pave_run& run, int32_t tray_max) {
  const ::flat_tray_limits l = flat_tray_limits_of(tray_max);
  run.limits.tray_max = l.maximum;
  run.limits.tray_min = l.minimum;
  run.limits.container_min = l.minimum;
  if (l.minimum <= 0 || l.maximum <= 0) {
    log_limit_error("flat_tray_limits()", "ERROR: Tray limits must be greater than zero.", "tray min/max(%d/%d)",
                    l.minimum, l.maximum);
    return -1;
  }
  log_limits("Flat Tray Detail", "Flat tray minimum %d (unless SCF) -- Flat tray maximum %d", l.minimum, l.maximum);
  return 0;
}

int sack_limits(pave_run& run, int32_t piece_weight) {
  // Raises the value in the global configuration itself, and must precede the division below:
  // SACK_MAX 30 becomes 40, so pieces of weight 1000 get a maximum of 400.
  raise_sack_max(nuv_config);
  // A weight of 0 or below gives limits of 0 (sack_limits_of never divides by it).
  ::sack_limits l = sack_limits_of(nuv_config.SACK_MAX, piece_weight);
  // Holds for every class but Standard Mail. The weight test keeps the minimum at 0 for a weight
  // of 0 or below, so the error text shows 0/0 and not 24/0.
  if (run.cls != kClassStandard && piece_weight > 0) l.minimum = kPeriodicalsSackMinimum;
  run.limits.tray_max = l.maximum;
  run.limits.tray_min = l.minimum;
  run.limits.container_min = l.minimum;
  if (l.minimum <= 0 || l.maximum <= 0) {
    log_limit_error("sack_limits()", "ERROR: Sack limits must be greater than zero.", "sack min/max(%d/%d)", l.minimum,
                    l.maximum);
    return -1;
  }
  log_limits("Sack Detail", "minimum %d (unless SCF) -- maximum %d", l.minimum, l.maximum);
  return 0;
}

labeling_columns select_class_columns(mail_class cls) { return labeling_columns_for_class(cls); }

int load_run_tables(pave_run& run, std::string_view root) {
  run.columns = select_class_columns(run.cls);
  std::string error;
  if (load_labeling_tables(nuv_map_path(std::string(root) + "\\bin"), run.tables, &error) != 0) {
    NUVLogErr(-1, (run.entry_name + "()").c_str(), "ERROR: labeling lists", error.c_str());
    return -1;
  }
  return 0;
}

// Needs the tables and columns of load_run_tables. Returns a piece count, so 0 means an empty list
// and only negative values are failures.
int init(pave_run& run, std::string_view where) {
  // Frees the tree of an earlier init and clears its counters, so the same run can be started
  // again.
  free_pieces(run);
  run.tallies = {};
  if (const int rc = resolve_entry_scf(run.tables, run.entry.zip, run.entry.scf); rc != 0) return rc;
  if (run.cls == kClassPeriodicals || run.cls == kClassPeriodicalsNews) {
    // package_zone_text later compares each package's ADC with this text.
    run.entry.adc_code_text = destination_of(run.tables, run.columns, destination_level::adc, run.entry.zip).code_text;
    if (run.entry.adc_code_text.empty()) {
      NUVLogErr(-3, "init()", ("ADC ERROR: Entry Zip(" + run.entry.zip + ")").c_str(), nullptr);
      return -3;
    }
  }
  // Comes before the files are opened, since "w" empties them: a list that fails to load leaves
  // the existing files as they were.
  if (LoadPAVEList(run, run.entry.list, where) < 0) return -6;
  // Decision: l00.dat is read whole with the labeling lists (load_run_tables),
  // so a missing one fails there and is not opened again here.
  run.q_rprt = open_run_file(kQualificationFile, -7);
  if (run.q_rprt == nullptr) return -7;
  // On failure here q_rprt is already open and stays so until fini.
  run.labels = open_run_file(kLabelsFile, -8);
  if (run.labels == nullptr) return -8;
  return run.piece_count;
}

// Stops at the first file it cannot remove, so labels.txt is then not tried.
bool remove_run_files() {
  for (const char* original : {kQualificationFile, kLabelsFile}) {
    const std::string path = nuv_map_path(original);
    // Only a file of an earlier run: whatever else stands there makes the
    // run's own open fail, as it should.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the regular-file test and is left in
    // place.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A file that vanished between the check and the removal counts as removed.
    if (platform::remove_file(path.c_str()) || errno == ENOENT) continue;
    NUVLogErr(-1, "init()", ("ERROR: remove(" + path + ") failed").c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Works after an init that stopped halfway, and a second call finds null pointers and closes
// nothing twice.
void fini(pave_run& run) {
  for (std::FILE** f : {&run.q_rprt, &run.labels}) {
    if (*f != nullptr) std::fclose(*f);
    *f = nullptr;
  }
  free_pieces(run);
}

int LoadZoneChart(pave_run& run, std::string_view root) {
  return ::LoadZoneChart(std::string(root) + "\\", run.entry.zip, run.zones, kListZoneChart);
}

// The first match wins, from the narrowest area outward: an in-county piece is "IC" even when it
// also lies in the entry SCF. Needs the entry SCF resolved and, for the digit, the zone chart
// loaded.
std::string package_zone_text(const pave_run& run, const PIECE& first) {
  if (first.in_county != 0) return run.entry.zip == first.zip5 ? "ICD" : "IC";
  if (scf_code(run.tables, first.zip5) == run.entry.scf.code) return "SCF";
  // Without the test for empty, a ZIP with no ADC text would equal an entry with none and be given
  // "ADC".
  if (!run.entry.adc_code_text.empty() &&
      destination_of(run.tables, run.columns, destination_level::adc, first.zip5).code_text ==
          run.entry.adc_code_text) {
    return "ADC";
  }
  const std::optional<int> zone = zone_of_zip(run.zones, first.zip5);
  return zone ? std::string(1, char('0' + *zone)) : std::string();
}

}  // namespace pave

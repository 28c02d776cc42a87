/*
 * Prepares one run in a fixed order: labeling tables, the class's columns, the entry SCF, the
 * entry ADC for Periodicals, and last the coded list. The lookups read the tables and columns
 * stored in the run data just before them, so the steps cannot be swapped. The first failure ends
 * the set-up with its own result code.
 */
#include "presort/core/presort_setup.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/log.h"
#include "platform/file.h"

namespace {

constexpr const char* kWhere = "init()";

int64_t fail(int result, const std::string& text, const char* detail = nullptr) {
  NUVLogErr(result, kWhere, text.c_str(), detail);
  return result;
}

}  // namespace

int64_t presort_init(const presort_init_args& args, presort_run_data& run) {
  // l00.dat is read whole with the other tables; a file that cannot be
  // opened is named as such rather than as a damaged table set.
  const std::string l00 = args.bin_folder + "/" + kL00File;
  std::FILE* probe = platform::open_file(l00.c_str(), "rb");
  if (probe == nullptr) return fail(kInitNoL00, "OPEN ERROR: l00.dat", (l00 + " " + std::strerror(errno)).c_str());
  std::fclose(probe);
  std::string error;
  if (load_labeling_tables(args.bin_folder, run.tables, &error) != 0) {
    return fail(kInitTables, "LOAD ERROR: labeling tables", error.c_str());
  }
  run.columns = labeling_columns_for_class(args.cls);
  const int scf = resolve_entry_scf(run.tables, args.entry_zip, run.entry);
  if (scf != 0) return scf;  // logged by the lookup

  // For the other classes entry_adc keeps its default value and no ADC is looked up.
  if (args.cls == kClassPeriodicals || args.cls == kClassPeriodicalsNews) {
    run.entry_adc = destination_of(run.tables, run.columns, destination_level::adc, args.entry_zip);
    if (run.entry_adc.code == 0) return fail(kInitNoAdc, "ADC ERROR: Entry Zip(" + std::string(args.entry_zip) + ")");
  }

  // A negative count is the only failure signal; a list with 0 automation pieces is logged and
  // returned as a success.
  const int64_t automation = read_delimited(args.list, args.filter, args.rejects, run.pieces, args.zones);
  if (automation < 0) return fail(kInitListError, "ERROR: LoadPAVEList()");
  NUVLog("List Detail", ("Automated Count (" + std::to_string(automation) + ")").c_str(), nullptr);
  return automation;
}

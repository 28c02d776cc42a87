// AMSInstallWizard: the chosen states of each archive of a source folder
// installed into the database, ZIP+4, DPV, eLOT and LACS folders.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/download_header.h"
#include "installer/install_extract.h"
#include "installer/install_settings.h"
#include "installer/installer_exports.h"
#include "installer/setup_log.h"
#include "installer/side_folders.h"
#include "installer/state_selection.h"

namespace fs = std::filesystem;

namespace {

std::string text_or_empty(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

std::string in_folder(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// The member of ZIP-prefix part n: the stem and two digits ("lcd.z07").
std::string part_member(const std::string& stem, int n) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", n);
  return stem + digits;
}

// A version goes into member names, so it may hold no separator, wildcard
// or control character.
bool plain_version(const std::string& v) {
  for (const char c : v) {
    if (c == '/' || c == '\\' || c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// One wizard run: the caller's arguments and the folders it writes.
struct wizard_run {
  std::string version, source;
  std::string database, dpv, zip4, elot, lacs;  // staged; empty: no such step
  bool all_states = false;
  install_selection selection;
  std::string data_password, lacs_password;

  std::string archive(const char* name) const { return in_folder(source, name); }

  // Logs a step failure under `routine` and returns `code`.
  static int failed(const char* routine, int step, int code) {
    setup_log(routine, "ERROR: extract(" + std::to_string(step) + ")");
    return code;
  }

  int install_usa() {
    if (database.empty()) return 0;
    const std::string usa = archive("usa.exe");
    if (all_states) {
      return extract(usa, database, {}, data_password) == 0 ? 0 : failed("installusa()", 1, -1);
    }
    const std::vector<std::string> common = {"qezub.*", "sl*.*", "sfx.*", "uty.*", "cnm.*",
                                             "pnm.*",   "db.opt", "ews.frm", "status.frm"};
    if (extract(usa, database, common, data_password) != 0) return failed("installusa()", 2, -2);
    for (int i = 0; i < STATE_COUNT; ++i) {
      if (!selection.selected[i]) continue;
      const std::string pattern = "*_" + std::to_string(state_table[i].key) + ".*";
      if (extract(usa, database, {pattern}, data_password) != 0) return failed("installusa()", -i - 100, -i - 100);
      if (std::string_view(state_table[i].code) == "PR" &&
          extract(usa, database, {"urb.*", "unm.*"}, data_password) != 0) {
        return failed("installusa()", 3, -3);
      }
    }
    return 0;
  }

  int install_zip4() {
    if (zip4.empty()) return 0;
    const std::string zp4 = archive("zp4.exe");
    if (all_states) return extract(zp4, zip4, {}, data_password) == 0 ? 0 : failed("installzp4()", 1, -1);
    const std::string fixed[] = {"zt" + version + ".zmp", "slk.asc", "zt" + version + ".cnt"};
    for (int step = 0; step < 3; ++step) {
      if (extract(zp4, zip4, {fixed[step]}, data_password) != 0) return failed("installzp4()", step + 1, -(step + 1));
    }
    for (int i = 0; i < STATE_COUNT; ++i) {
      if (!selection.selected[i]) continue;
      const std::string file = std::string(state_table[i].code) + version + ".ZP4";
      if (extract(zp4, zip4, {file}, data_password) != 0) return failed("installzp4()", -i - 100, -i - 100);
    }
    return 0;
  }

  // The ZIP-prefix parts of the DPV and eLOT steps, when either is run.
  int select_parts() { return dpv.empty() && elot.empty() ? 0 : dpvlotanalysis(&selection); }

  int install_dpv() {
    if (dpv.empty()) return 0;
    if (all_states) {
      if (extract(archive("dpvall.exe"), dpv, {}, data_password) != 0) return failed("installdpv()", 1, -1);
      // The full set names its first part dph.z00; the reader wants hsa.z00.
      std::error_code ec;
      if (fs::exists(in_folder(dpv, "dph.z00"))) fs::rename(in_folder(dpv, "dph.z00"), in_folder(dpv, "hsa.z00"), ec);
      if (ec) {
        setup_log("installdpv()", "ERROR: rename dph.z00: " + ec.message());
        return -1;
      }
      return 0;
    }
    const std::string dpv_archive = archive("dpv.exe");
    const char* tables[] = {"dph.hsc", "dph.hsf", "dph.hsv", "dph.hsx"};
    for (int step = 0; step < 4; ++step) {
      if (extract(dpv_archive, dpv, {tables[step]}, data_password) != 0) {
        return failed("installdpv()", step + 1, -(step + 1));
      }
    }
    for (int n = 0; n < 100; ++n) {
      if (!selection.part_needed(n)) continue;
      if (extract(dpv_archive, dpv, {part_member("lcd.z", n)}, data_password) != 0) {
        return failed("installdpv()", -n - 100, -100 - n);
      }
      if (extract(dpv_archive, dpv, {part_member("hsa.z", n)}, data_password) != 0) {
        return failed("installdpv()", -n - 200, -200 - n);
      }
    }
    return 0;
  }

  int install_elot() {
    if (elot.empty()) return 0;
    const std::string lot = archive("lot.exe");
    if (all_states) return extract(lot, elot, {}, data_password) == 0 ? 0 : failed("installlot()", 1, -1);
    for (int n = 0; n < 100; ++n) {
      if (!selection.part_needed(n)) continue;
      if (extract(lot, elot, {part_member("ml" + version + ".z", n)}, data_password) != 0) {
        return failed("installlot()", -n - 100, -100 - n);
      }
    }
    return 0;
  }

  int install_lacs() {
    if (lacs.empty()) return 0;
    std::error_code ec;
    fs::create_directories(lacs, ec);  // lacs/ inside the staged LACS folder
    if (ec || extract(archive("lacs.exe"), lacs, {}, lacs_password) != 0) return failed("installlax()", 1, -1);
    return 0;
  }
};

// The steps after the selection, in order: each returns 0 when done or
// when its folder is not given, and its failure ends the run with its
// line and code.
struct wizard_step {
  int (wizard_run::*run)();
  const char* failure;
  int code;
};

constexpr wizard_step kWizardSteps[] = {
    {&wizard_run::install_usa, "installusa(3) failed", WIZARD_DATABASE},
    {&wizard_run::install_zip4, "installzp4(4) failed", WIZARD_ZIP4},
    {&wizard_run::select_parts, "dpvlotanalysis(5) failed", WIZARD_PARTS},
    {&wizard_run::install_dpv, "installdpv(6) failed", WIZARD_DPV},
    {&wizard_run::install_elot, "installlot(7) failed", WIZARD_ELOT},
    {&wizard_run::install_lacs, "installlax(8) failed", WIZARD_LACS},
};

bool holds(const std::string& text, const char* item) { return text.find(item) != std::string::npos; }

}  // namespace

int AMSInstallWizard(const char* selection_text, const char* version_text, const char* source_text,
                     const char* database_dir, const char* dpv_dir, const char* zip4_dir, const char* elot_dir,
                     const char* lacs_dir, const char* log) {
  if (!setup_log_open(log)) return WIZARD_SELECTION;
  const std::string selection = text_or_empty(selection_text);
  wizard_run run;
  run.version = text_or_empty(version_text);
  run.source = text_or_empty(source_text);
  run.all_states = holds(selection, "RNS") && holds(selection, "RSS") && holds(selection, "RWS");
  const std::string database = text_or_empty(database_dir), dpv = text_or_empty(dpv_dir),
                    zip4 = text_or_empty(zip4_dir), elot = text_or_empty(elot_dir);
  const std::string lacs = lacs_dir != nullptr && lacs_dir[0] != '\0' ? in_folder(lacs_dir, "lacs") : "";
  setup_log(nullptr, "Install (" + selection + ") version (" + run.version + ") from (" + run.source +
                         ") into\n\tmynuv_dir(" + database + ")\n\tzp4_dir(" + zip4 + ")\n\tdpv_dir(" + dpv +
                         ")\n\tlot_dir(" + elot + ")\n\tlacs_dir(" + text_or_empty(lacs_dir) + ")");
  if (!plain_version(run.version)) {
    setup_log("ERROR:", "bad version (" + run.version + ")");
    return WIZARD_SELECTION;
  }
  if (!run.all_states) {
    if (dbanalysis(selection, &run.selection) != DBANALYSIS_OK) {
      setup_log("ERROR:", "dbanalysis(1) failed");
      return WIZARD_SELECTION;
    }
    setup_log("Install", "(" + std::to_string(run.selection.selected_count()) + ") state(s)");
  } else {
    setup_log("Install", "all states: " + std::to_string(STATE_COUNT));
  }

  // Every archive of the download file set that this run reads must match
  // its line of the source folder's hdr.dat before anything is unpacked.
  std::vector<std::string> checked;
  if (!database.empty()) checked.push_back("usa.exe");
  if (!zip4.empty()) checked.push_back("zp4.exe");
  if (!dpv.empty() && run.all_states) checked.push_back("dpvall.exe");
  if (!elot.empty()) checked.push_back("lot.exe");
  if (!lacs.empty()) checked.push_back("lacs.exe");
  for (const std::string& name : checked) {
    std::string why;
    if (!header_line_matches(run.source, name, &why)) {
      setup_log("ERROR:", why);
      return WIZARD_HEADER;
    }
  }

  install_transaction txn;
  for (const std::string* folder : {&database, &zip4, &dpv, &elot, &lacs}) {
    if (!folder->empty()) txn.add_target(*folder);
  }
  std::string error;
  if (!txn.prepare(&error)) {
    setup_log("ERROR:", error);
    // Decision: a side folder that cannot be built fails as the first step.
    return database.empty() ? WIZARD_ZIP4 : WIZARD_DATABASE;
  }
  auto staged = [&](const std::string& folder) { return folder.empty() ? folder : txn.staged(folder); };
  run.database = staged(database);
  run.zip4 = staged(zip4);
  run.dpv = staged(dpv);
  run.elot = staged(elot);
  run.lacs = staged(lacs);
  run.data_password = data_archive_password();
  run.lacs_password = lacs_archive_password();

  for (const wizard_step& step : kWizardSteps) {
    if ((run.*step.run)() != 0) {
      setup_log("ERROR:", step.failure);
      return step.code;
    }
  }
  std::string failed;
  if (!setup_log_reopen() || !txn.commit(&error, &failed)) {
    setup_log("ERROR:", error);
    // The code of the step whose folder could not be swapped in.
    if (failed == zip4) return WIZARD_ZIP4;
    if (failed == dpv) return WIZARD_DPV;
    if (failed == elot) return WIZARD_ELOT;
    if (failed == lacs) return WIZARD_LACS;
    return WIZARD_DATABASE;
  }
  return WIZARD_OK;
}

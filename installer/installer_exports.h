// The data installer's exports for the front end (libupgrader.so).
//
// Every path in and out is a path of this system; one of the original form
// ("C:\NUV\...") maps onto the install root (common/paths.h). Nothing is
// half installed: every folder a call changes is built complete beside it
// and swapped in only when every step has passed (side_folders.h); on a
// failure every folder stays as it was. No install starts a process.
//
// Thread-safety: one caller at a time (the setup log path is shared).
#pragma once

#include <cstdint>

#include "common/export.h"

// Return codes of AMSExtractDownload.
enum extract_download_result : int {
  EXTRACT_DOWNLOAD_OK = 0,
  EXTRACT_DOWNLOAD_EXTRACT = -1,  // the archive cannot be unpacked (or a bad name, or no log)
  EXTRACT_DOWNLOAD_VERSION = -2,  // no version file, or an empty first line
  EXTRACT_DOWNLOAD_HEADER = -3,   // the archive does not match its line of download/hdr.dat
};

// Unpacks the archive `name` of $NUV_ROOT/download ("NAME.exe", or "NAME"
// as given when only that file exists) into download/temp and writes the
// data version (the first 4 characters of the version file's first line,
// NUL-terminated) into version_out (5 bytes). An archive of the download
// file set must first match its line of download/hdr.dat. log: the setup
// log path, null for the default. Returns an extract_download_result; the
// name may not hold '/' or '\' or be "." or "..".
NUV_EXPORT int AMSExtractDownload(const char* name, char* version_out, const char* log);

// Moves the unpacked download into place: deletes download/temp/version.*,
// moves *.frm, *.MYD, *.MYI and db.opt into the AMS-II database folder and
// every other file into $NUV_ROOT/AMS<name>. Returns 0, or -1 to -6 for
// the step that failed (a move of database files that finds none fails;
// the rest may be empty). `unused` is not read.
NUV_EXPORT int AMSInstallDownload(const char* name, const char* unused);

// Return codes of AMSInstallWizard.
enum install_wizard_result : int {
  WIZARD_OK = 0,
  WIZARD_SELECTION = -1,
  WIZARD_DATABASE = -3,
  WIZARD_ZIP4 = -4,
  WIZARD_PARTS = -5,
  WIZARD_DPV = -6,
  WIZARD_ELOT = -7,
  WIZARD_LACS = -8,
  WIZARD_HEADER = -9,  // an archive of the set does not match its line of SOURCE/hdr.dat
};

// Installs the states of `selection` (3-character items, see
// state_selection.h; "RNS", "RSS" and "RWS" together: every state, whole
// archives) of data version `version` from the archives in `source` into
// the given folders. A null or empty folder skips its step. Returns an
// install_wizard_result.
NUV_EXPORT int AMSInstallWizard(const char* selection, const char* version, const char* source,
                                const char* database_dir, const char* dpv_dir, const char* zip4_dir,
                                const char* elot_dir, const char* lacs_dir, const char* log);

// Runs the command text, split into arguments (system_command.h) and
// started without a shell, and returns its exit status; -1 when it cannot
// be read or started, or did not exit normally.
NUV_EXPORT int AMSystem(const char* command);

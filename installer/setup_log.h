// The setup log of the installer exports.
//
// The log of a call is the path its caller gives, or the default
// $NUV_ROOT/log/upgrader.log, which is then created anew with
// "*** INTERNAL SETUP ***" LF LF (its folder made when missing). AMSExtractDownload and AMSInstallWizard
// set the path for the rest of the library's life; AMSInstallDownload
// writes to the path they left. Entry forms (LF line ends):
//   titled  "TITLE *** TEXT"
//   block   three empty lines, then a line of 80 '+', the text, a line of
//           80 '+' (with an empty line before them)
// The archive passwords never reach the log.
//
// Thread-safety: one caller at a time.
#pragma once

#include <string>

// Sets the log of this call: `path` (null or empty: the default, created
// anew). Returns false when the log cannot be opened for writing; the
// export then fails with its first failure code (library code never ends
// the process).
[[nodiscard]] bool setup_log_open(const char* path);

// Checks that the log last set can still be appended to (for the export
// that writes to the path another left).
[[nodiscard]] bool setup_log_reopen();

// Appends a titled entry, or a block entry when title is null. Returns
// false when the log could not be written.
bool setup_log(const char* title, const std::string& text);

// The log path in use (for tests and diagnostics).
std::string setup_log_path();

// The program log.
//
// Every deliverable writes one text log file. The file is opened and closed
// for each entry, so it can be read, copied or deleted while the program
// runs and a crash loses at most the entry being written.
//
// Entry forms (every line ends with LF):
//   NUVLog     "*** TITLE ***"           when a title is given
//              TEXT                      when not empty
//              DETAIL                    when not empty
//              (one empty line, file only, after a titled entry)
//   NUVLogErr  "*** ERROR CODE *** LOCATION ***"  ("*** ERROR CODE ***"
//              without a location), then TEXT and DETAIL as above; no empty
//              line follows.
//
// Every text argument may be null, which counts as empty.
//
// Thread-safety: NUVLogInit runs before a program starts threads. After
// NUVLogMultiThread every entry is written whole under one lock; before it
// there is no lock.
#pragma once

#include "common/export.h"

// Sets the log file and echo. The name "TestClient" logs to
// $NUV_ROOT/log/TestClient_<pid>.log and ignores the path; otherwise a path
// of fewer than 64 characters is the log file (a path of the form
// "C:\NUV\..." maps onto NUV_ROOT, as common/paths.h says) and a longer one
// is replaced by $NUV_ROOT/log/NAME2LONG.log; an empty path logs to standard
// output only.
// With a name, the file is recreated at once with the entry "NAME - startup".
// echo 1 copies every entry to standard output. Returns 0.
NUV_EXPORT int NUVLogInit(const char* path, const char* name, int echo);

// NUVLogInit(path, name, 0).
NUV_EXPORT int NUVListInitLog(const char* path, const char* name);

// Writes one entry. The first entry after NUVLogInit without a name, or the
// first of the process, recreates the file; later ones append. Returns 0, or
// -1 when the file cannot be opened (the entry then goes to standard output
// with an "OPEN FAILURE" line).
NUV_EXPORT int NUVLog(const char* title, const char* text, const char* detail);

// Writes one error entry, always appending. code is the failing return code,
// location the reporting routine followed by "()", text what was being done
// and detail the routine that failed. Returns 0, or -1 as NUVLog.
NUV_EXPORT int NUVLogErr(int code, const char* location, const char* text, const char* detail);

// Writes the entry "Multi-threaded service activated" and from then on
// writes every entry under the log lock. Returns 0.
NUV_EXPORT int NUVLogMultiThread(void);

// As NUVLogMultiThread, with the title of the entry given (the batch program
// announces itself as "Multi-threaded client").
int nuv_log_multithread_titled(const char* title);

// The current log file path; empty when entries go to standard output.
// For diagnostics and tests.
const char* nuv_log_path();

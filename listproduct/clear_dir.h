// orvxClearDir: deleting the files of a directory that match a pattern.
//
// The pattern is a directory path, a slash (or backslash) and a wildcard
// pattern for the names ("*", "*.csv"), matched without regard to letter
// case; paths of the original form ("C:\NUV\tmp\*") map onto the install
// root (common/paths.h). Each match is logged ("First file name is %s\n",
// then "Next file name is %s\n") and deleted; a failed delete is not
// reported, and a subdirectory is counted but not deleted.
//
// Thread-safety: any thread.
#pragma once

#include <cstdint>

#include "common/export.h"

// Returns 0 when nothing matches (after one pass, or after a second pass
// that finds nothing left), the first pass's count when a second pass still
// finds matches, or -1 when the directory cannot be read (logged as an
// error entry "FindFirstFile error. Error is %u\n", or "FindNextFile ..."
// when the listing fails part way).
NUV_EXPORT int32_t orvxClearDir(const char* pattern);

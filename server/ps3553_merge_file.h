// The PS Form 3553 merge file, from which the front end fills the form:
// $NUV_ROOT/ps3553_MMYY.dat, MMYY the data version of the loaded AMS-II
// data, written anew each time as one line of 29 fields separated by ':'
// and ended by LF:
//
//   field  content
//   1-14   the 14 counts in table order (ps3553_counter), "%u"
//   15     data date: the version's month, "/15/", its two-digit year
//   16     today, MM/DD/YY (year less 2000)
//   17     today plus 90 days, MM/DD/YY
//   18     today plus 180 days, MM/DD/YY
//   19     today plus 365 days, MM/DD/YY
//   20     the maker's short name "NUV"
//   21     the software's version text (kPs3553SoftwareVersion)
//   22     the product name as the form spells it, "Zen*TRAVO"
//   23     the maker's name "NUV systems"
//   24     PH_NAM (list processor's name)
//   25     PH_POB
//   26     PH_ADD
//   27     PH_CTY, a blank, PH_STC, a blank, PH_ZIP
//   28     PH_CONTACT
//   29     MAILID
//
// Fields 24 to 29 are settings (common/config.h); a ':' in one is written
// as a blank, so that every field stays in its place.
//
// Thread-safety: any server thread may write the file at any time (the 3553
// command, the stop). Each writer writes a file of its own beside it and
// renames it over the merge file once whole, so a reader never sees a torn
// or half-written line and a failed write leaves the previous file.
#pragma once

#include <string>

#include "common/ps3553_line.h"

struct server_state;

// The line itself: ps3553_merge_line (common/ps3553_line.h).

// Writes the merge file of the loaded data version (amsii_data_version())
// under NUV_ROOT from the global set of `server` (use_global), or from a
// copy of it plus the sets of all pool and persistent slots (which keep
// their counts; a count a slot's thread adds meanwhile may be missed).
// Returns 0, or -1 after logging the failure under "prepare_3553()": the
// file's path with the C library's error number and text when it cannot be
// opened, written or put in place; code -1 and the version when the data
// version or today's date is unusable.
[[nodiscard]] int prepare_3553(const server_state& server, bool use_global);

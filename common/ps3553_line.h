// The line of the PS Form 3553 merge file, from which the front end fills
// the form: one line of 29 fields separated by ':' and ended by LF (the
// fields are listed in server/ps3553_merge_file.h). The address server and
// the list library's certification write it from their counters.
#pragma once

#include <string>

#include "common/daynum.h"
#include "common/ps3553_counts.h"

// The software's version text of field 21: a constant of this build.
inline constexpr const char* kPs3553SoftwareVersion = "1.0";

// The merge file's line (LF included) for `counts`, data version `version`
// (four digits MMYY) and day number `today`, with the settings of
// nuv_config. Empty when the version is not four digits with a month of 01
// to 12, or today is negative.
// Field 28 is `contact`, nullptr standing for PH_CONTACT (the server's
// merge file; the list library's certification gives PH_NAM).
std::string ps3553_merge_line(const ps3553_counts& counts, const char* version, DAYNUM today,
                              const char* contact = nullptr);

// The presort override: one configuration value, PRESORT_OVERRIDE, that
// replaces the permit and identity settings of a run.
//
//   part        content                                  cut to
//   1 char      'N' non-profit (NON_PROFIT 1), else profit (NON_PROFIT 0)
//   "::"
//   field 1     MAILERID                                 9
//   field 2     PH_PERMIT                                5
//   field 3     CRID                                     31
//   field 4     PERMIT_TYPE                              18
//   field 5     ORIGIN                                   37
//   field 6     CRID2 (optional, after a further "::")   15
//
// Fields are separated by "::". Fewer than five separators, a second and
// third character other than "::", or more than six fields is a failure
// and changes nothing. On success the title "Override Non-Profit" or
// "Override Profit" is logged with "MAILERID=%s  PERMIT=%s  CRID=%s
// PERMIT_TYPE=%s  CRID2=%s" (two blanks between) and the origin.
#pragma once

#include "common/config.h"

// Applies config.PRESORT_OVERRIDE to config. Returns 0, or 1 on failure.
[[nodiscard]] int parse_presort_override(nuv_config_record& config);

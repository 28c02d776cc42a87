// The First-Class flats class driver, fcmFlats.
//
// Levels, each grouped, packed and trayed before the next (package size
// 10; trays of PER_TRAY pieces, container minimum 71 % of it):
//   level                 group key               groups             pack key     LEVEL
//   automation 5-digit    flats 5-digit scheme    one per ZIP5       scheme/ZIP5  3 (4 scheme)
//   automation 3-digit    3-digit                 one per run        3-digit (*)  5
//   automation ADC        ADC                     one per prefix     ADC          8
//   automation mixed ADC  ADC (every piece)       one per run        one pack     11
//   with non-automation pieces:
//   5-digit               ZIP5                    one per run        ZIP5         12
//   3-digit               3-digit                 one per run        3-digit (*)  14
//   ADC                   ADC                     one per prefix     ADC          17
//   mixed ADC             ADC (every piece)       one per run        one pack     20
// (*) a pack below the container minimum is still made when its SCF is the
// entry SCF; its tray is marked 'S'.
//
// Tray report texts: 3 "5DG" ZIP5 (or "5DGS" and the scheme, labelled as
// LEVEL 4), 5 and 14 "3DG" prefix, 8 and 17 "ADC" ADC code, 11 and 20
// "MADC" origin mixed code, 12 "5DG" ZIP5.
//
// Thread-safety: one run on one thread.
#pragma once

#include <cstdint>

#include "presort/ravov_classes.h"

struct flat_tray_limits {
  int32_t minimum = 0;  // 71 % of the maximum, truncated; also the container minimum
  int32_t maximum = 0;  // PER_TRAY
};

flat_tray_limits flat_tray_limits_of(int32_t per_tray);

driver_outcome fcmFlats(const class_run& run);

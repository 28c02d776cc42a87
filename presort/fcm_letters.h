// The First-Class letters (and cards, with CARDS) class driver, fcmLetters.
//
// Levels, in this order (package size 150 for every automation level):
//   level                   key                    groups                 LEVEL
//   automation 5-digit      letters 5-digit scheme one per ZIP5           4 scheme, 3 not
//   automation AADC         AADC                   one per 3-digit prefix 7
//   automation mixed AADC   AADC (every piece)     one per run            10
//   with non-automation pieces:
//   origin 3-digit          the entry prefix       one, no minimum        14
//   non-automation AADC     AADC, whole trays only one per 3-digit prefix 16
//   non-automation mixed    AADC (every piece)     one per run            19
// Then, level by level, each run of groups with one group number is trayed
// (tray_fcm_letters_group) in letter trays of the PER_TRAY limits.
//
// Tray limits from PER_TRAY (each truncated):
//   2-foot maximum PER_TRAY, minimum 85 %; 1-foot maximum half of it,
//   minimum 85 % of that. With EMM_TRAY one size 'E': maximum PER_TRAY,
//   minimum 85 %, no 1-foot trays.
//
// Thread-safety: one run on one thread.
#pragma once

#include <cstdint>

#include "presort/core/presort_levels.h"
#include "presort/ravov_classes.h"

struct letter_tray_limits {
  int32_t two_foot_min = 0;
  int32_t two_foot_max = 0;
  int32_t one_foot_min = 0;  // 0 with EMM trays
  int32_t one_foot_max = 0;  // 0 with EMM trays
  bool emm = false;
};

letter_tray_limits letter_tray_limits_of(int32_t per_tray, bool emm);

// One direct tray of a carrier route.
struct direct_tray {
  char size;       // '2', '1' or 'E'
  int32_t pieces;  // at least 1
};


// Logs the tray limits ("Letter Tray Detail" or "EMM Tray Detail"). False,
// with "ERROR: Tray limits must be greater than zero." logged, when a
// minimum is not above zero: the driver then ends at its tray limits.
[[nodiscard]] bool log_letter_tray_limits(const letter_tray_limits& limits);

// The tray a run of `left` pieces at `level` opens: '2', '1', 'E', or 0 when
// none (a non-automation AADC rest below the smallest tray minimum).
char choose_letter_tray(const letter_tray_limits& limits, int level, int64_t left);

// Pieces a tray of that size holds.
int32_t letter_tray_capacity(const letter_tray_limits& limits, char size);

// Of a run of n non-automation pieces with one AADC, the pieces that fill
// whole trays (2-foot while the rest reaches the 2-foot minimum, then
// without EMM trays 1-foot while it reaches the 1-foot minimum); 0 when n
// is below the smallest minimum.
int64_t whole_tray_pieces(const letter_tray_limits& limits, int64_t n);

driver_outcome fcmLetters(const class_run& run);

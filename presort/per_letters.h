// The Periodicals letters class driver, perLetters.
//
// Levels, in this order:
//   level                 package  key                      groups                LEVEL
//   carrier route         6        ZIP5 and route (CRIS_SORT) one per route       0
//   automation 5-digit    150      letters 5-digit scheme   one per ZIP5          4 scheme, 3 not
//   automation 3-digit    150      3-digit scheme; shorter runs of the entry SCF too,
//                                  one per 3-digit prefix                         6 scheme, 5 not
//   automation AADC       150      AADC                     one per prefix        7
//   automation mixed AADC -        AADC (every piece)       one per run           10
//   non-automation (packages of 6, trays of at least 24 pieces):
//   5-digit  ZIP5 -> pack by ZIP5 (12); 3-digit prefix -> pack by prefix or
//   entry SCF (14); ADC -> pack by ADC (17); the rest, one mixed ADC pack (20).
//   What of a package goes into a tray is bundle_fit's (container_fill.h):
//   a tray leaves the pack's last tray its minimum. A new tray is EMM, or
//   2-foot when its destination has more than a 1-foot tray holds, else
//   1-foot (holding no more than the 1-foot maximum).
//
// Carrier-route trays: direct trays per route ("CRD"), then the routes of
// one ZIP5 that reach the 1-foot minimum (EMM: the 2-foot minimum), or that
// no later route of their 3-digit prefix would join (per_leftover_ahead), in
// 5-digit carrier-route trays ("CR5"), then the rest by 3-digit prefix
// ("CR3"). A route split over trays leaves at least 6 pieces behind; a tray
// with fewer than 6 places left is closed. Density: a route under 125
// pieces is Basic (column CR), else High Density (column HD).
//
// Pieces no tray took (route pieces, logged "YIPES what about ...", or a
// package refused by every tray) go to the residual step after the
// automation or the non-automation levels, logged under "Residual", so
// every piece read is placed once.
//
// The class code comes from the option bits the program passes: 6 (NEWS)
// gives class 3, else 2 (per_class_code).
//
// Thread-safety: one run on one thread.
#pragma once

#include <cstdint>

#include "presort/fcm_letters.h"
#include "presort/per_run.h"
#include "presort/ravov_classes.h"


// The direct trays of a route of `pieces`: the sizes of the trays, in
// order, with their size letters; what is left goes on to the 5-digit and
// 3-digit carrier-route trays.
std::vector<direct_tray> per_direct_trays(const letter_tray_limits& limits, int32_t pieces);


driver_outcome perLetters(const class_run& run);

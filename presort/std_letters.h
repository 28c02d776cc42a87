// The Standard Mail letters class driver, stdLetters.
//
// Grouping passes, finest first (every piece grouped once, marked with its
// group number):
//   pass                       key                     groups                    LEVEL
//   carrier route (CRIS_SORT)  ZIP5 and route          a run of 10 or more       0 CRD
//   automation 5-digit         letters 5-digit scheme  one per ZIP5 in a run     4 scheme, 3 not
//                                                      of 150 or more
//   automation AADC            AADC                    one per 3-digit prefix    7
//   automation mixed AADC      AADC (every piece)      one per AADC run          10
//   with non-automation pieces:
//   origin 3-digit             the entry prefix        one, no minimum           14
//   non-automation AADC        AADC, 150 or more       one per 3-digit prefix    16
//   non-automation mixed       AADC (every piece)      one per AADC run          19
//
// Trays: carrier-route groups get direct trays (CRD), then trays of one
// ZIP5 (CR5) and of one 3-digit prefix (CR3); every other destination is
// trayed in 2-foot, 1-foot or EMM trays of the PER_TRAY limits
// (letter_tray_limits_of). Route pieces left without a tray are logged
// ("YIPES what about ...") and, like any piece still unplaced after the
// automation or the non-automation levels, go to the residual step: a
// group of the kind's mixed AADC level under a new group number, logged
// under "Residual".
//
// Density code of a carrier-route group (rate column, endorsement):
//   total pieces  code  column  endorsement
//   300 or more   0     HP      "ECRWSH"
//   125 to 299    1     HD      "ECRWSH"
//   under 125     2     CR      "ECRLOT" (line of travel)
//
// q_rprt.txt line (80 columns): tray number 0, size 6, SCF flag 10, level
// 11, ZIP 16 (first line of a tray only), destination 22 (when it changes),
// pieces ending at 38 (HP, with '+' at 39, and HD), 45 (CR), 52 (5B),
// 59 (3B), 65 (AB, AD), 71 (MB, MD); the running total "%7d" at 73.
//
// Rate counts: each report line counts its pieces in its column, at the
// SCF (11 + column: HP to AB and AD) with the flag 'S', and carrier-route
// pieces at the SCF for the entry ZIP5 also at 22 + column, which the
// statement prices as destination delivery unit pieces when it prices the
// letters as flats (pieces over a quarter pound).
//
// The run ends like the First-Class runs: "Reconcile" in the log, every
// read piece placed once; then the PS Form 3602 data in pwiz.dat (no
// sacks), and the outputs flushed and checked.
//
// Thread-safety: one run on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "presort/fcm_letters.h"
#include "presort/driver_run.h"
#include "presort/ravov_classes.h"

// The density code of a carrier-route group of `total` pieces: 0, 1 or 2.
int std_density_code(int32_t total);

// True when the piece weight (ten-thousandths of a pound) is over 3 ounces.
constexpr bool std_heavy_piece(int32_t weight_10000ths) { return weight_10000ths > 1875; }

// The direct trays of a carrier-route group holding `remaining` pieces:
// full trays of the maximum while the rest reaches the 2-foot minimum, at
// least 10 pieces kept together for later, then (without EMM trays) one
// 1-foot tray when more than the 1-foot minimum is left.
std::vector<direct_tray> std_direct_trays(const letter_tray_limits& limits, int32_t remaining);

// True when a carrier-route group of `pieces` (more than 9) would keep
// pieces after taking off whole trays (ecr_leftover_ahead's reduction).
bool std_route_keeps_leftover(const letter_tray_limits& limits, int32_t pieces);

// Of a carrier-route group's `pieces`, what a tray with `room` left takes:
// all when they fit; else the room, or all but 10 when fewer than 10 would
// be left; 0 when that is under 10.
int32_t std_route_take(int32_t pieces, int32_t room);
// The same rule with `kept` in place of 10 (Periodicals keep 6 together).
int32_t route_take_keeping(int32_t pieces, int32_t room, int32_t kept);

driver_outcome stdLetters(const class_run& run);

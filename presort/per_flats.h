// The Periodicals flats class driver, perFlats: packages (groups), sack
// destinations (packs) and sacks, with the zone of every placement.
//
// Sacks: minimum 24 pieces (not applied to a 3-digit sack of the entry SCF
// nor to a mixed ADC sack; applied to an origin mixed ADC sack), maximum
// SACK_MAX (raised to 40 when lower) x 10000 / w pieces. Package size 6 at
// every level; packages of the origin mixed ADC and mixed ADC levels (9, 11,
// 18, 20) have no package minimum.
//
// Run order (each level grouped, packed and sacked before the next):
//   level               group key                   groups          pack key             sack LEVEL
//   carrier route       ZIP5 and route (CRIS_SORT)  one per route   direct "CRD" sacks, then
//                       the routes of one ZIP5 reaching 24 in "CR5" sacks, the rest by prefix in "CR3"
//   5-digit             flats 5-digit scheme/ZIP5   one per ZIP5    scheme/ZIP5          3 (4 scheme)
//   3-digit             3-digit scheme/prefix       one per prefix  prefix (*)           5 (6 scheme)
//   ADC                 ADC                         one per prefix  ADC                  8
//   origin mixed ADC    ADC, prefixes the entry's   one per ADC     one pack (**)        9
//                       L201A line marks
//   mixed ADC           ADC (every piece)           one per ADC     one pack             11
//   non-automation: the same five levels with sacks 12, 14, 17, 18, 20.
// (*) packed below the minimum too when its SCF is the entry SCF.
// (**) with the packages left unpacked at finer levels whose prefix the
//      entry's L201A line marks; they carry the collected flag.
//
// Leftovers (a package bundle_fit refuses, route pieces no carrier-route
// sack took) are sacked at the kind's mixed ADC level after its last level
// and logged under "Residual", so every piece read ends in a sack.
// Periodicals runs leave pwiz.dat empty.
//
// Thread-safety: one run on one thread.
#pragma once

#include <cstdint>

#include "presort/flat_sacks.h"
#include "presort/ravov_classes.h"

// The Periodicals sack limits for SACK_MAX pounds (already raised) and w
// ten-thousandths of a pound a piece: minimum 24, maximum SACK_MAX x 10000
// / w (0 when w is not above 0).
sack_limits per_flats_sack_limits(int32_t sack_max, int32_t w);

// The rate column (1 to 10) of a placement of a group of `level`; route
// groups take `density_column`. -1 for a level no sack holds.
int per_flats_column(int level, int density_column);

driver_outcome perFlats(const class_run& run);

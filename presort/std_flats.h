// The Standard Mail flats class driver, stdFlats: packages (groups), sack
// destinations (packs) and sacks.
//
// Sack limits, fixed at start from SACK_MAX (pounds; under 40 it is raised
// to 40 for the rest of the run, with a warning) and the piece weight w in
// ten-thousandths of a pound:
//   maximum pieces  SACK_MAX x 10000 / w
//   minimum pieces  the smaller of 125 and the least n with n x w >= 150000
//                   (15 pounds); not applied to a 3-digit sack of the entry
//                   SCF nor to a mixed ADC sack
// Package sizes: carrier route 10; 5-digit 15 up to w = 3125 (5 ounces),
// else 10; 3-digit and ADC 10. Only automation packages below mixed ADC are
// held to the package minimum in the sacks.
//
// Run order (each level grouped, packed and sacked before the next):
//   level                    group key                  groups          pack
//   key      sack LEVEL carrier route (CRIS_SORT) ZIP5 and route, >= 10     one
//   per route   -             direct, CR5 automation 5-digit       flats
//   5-digit scheme/ZIP5  one per ZIP5    scheme/ZIP5   3 (4 scheme) automation
//   3-digit       3-digit scheme/prefix      one per prefix  3-digit (*)   5 (6
//   scheme) automation ADC           ADC                        one per prefix
//   ADC           8 automation mixed ADC     ADC (every piece)          one per
//   run     one pack      11 with non-automation pieces, the same four levels:
//   12, 14, 17, 20
// (*) packed below the sack minimum too when its SCF is the entry SCF.
//
// Carrier-route sacks: a route group reaching the sack minimum gets direct
// sacks ("CRD") split evenly (route_sack_split); the other route pieces go
// to 5-digit carrier-route sacks ("CR5"), one run per ZIP5.
//
// Leftovers: pieces the builders could not place (a package bundle_fit
// refuses, route pieces after the carrier-route sacks, pieces never
// grouped) are sacked at the kind's mixed ADC level after its last level
// and logged under "Residual", so every piece read ends in a sack.
//
// Thread-safety: one run on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "common/config.h"
#include "presort/driver_run.h"
#include "presort/flat_sacks.h"
#include "presort/ravov_classes.h"

// The limits for SACK_MAX pounds (already raised to 40) and w
// ten-thousandths of a pound; both 0 when w is not above 0.
sack_limits sack_limits_of(int32_t sack_max, int32_t w);

// The 5-digit package size of Standard Mail flats of w ten-thousandths.
int32_t std_flats_5dg_package_size(int32_t w);

// The density code of a carrier-route group of `total` pieces: 0 High
// Density Plus (300 or more), 1 High Density (125 to 299), 2 Basic.
int density_code(int32_t total);

driver_outcome stdFlats(const class_run &run);

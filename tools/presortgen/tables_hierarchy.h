// A plausible labeling-list hierarchy over real ZIP codes, for presort
// tests and demonstrations (the USPS labeling lists are not available).
//
// From the ZIPs of us-zipcodes.csv and a seed it builds, per 3-digit prefix
// in use (one that has ZIPs):
//   - SCFs: runs of 1 to 3 neighbouring prefixes of one state, coded by their
//     first prefix; some SCFs of two or more prefixes are 3-digit schemes;
//   - ADCs (runs of 1 to 4 SCFs of a state) and AADCs (runs of 1 to 3), a few
//     named (code 1000 on, text ending in a ZIP5 of the area);
//   - mixed ADC destinations for flats and letters, one per state, a few
//     named; the flats-sack SCF of each prefix;
//   - letters and flats 5-digit schemes of 2 to 4 neighbouring ZIPs of one
//     city, numbered by their first ZIP;
//   - an l00.dat line per ZIP5 up to 99950 from its city and state, with a
//     short name when the name is longer than 21 characters;
//   - an origin mixed ADC line for every prefix (but those the caller
//     leaves without one), marking the prefixes whose centres lie within
//     250 miles.
// Prefixes not in use get no rows and no ZIPs. The same ZIPs and seed give
// the same hierarchy: the only randomness is the seeded random_source,
// drawn in prefix order.
//
// Thread-safety: pure; any thread.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "presort/core/labeling_tables.h"
#include "tools/refgen/public_places.h"

// The centre of a prefix: the mean of its located ZIPs.
struct prefix_centre {
  bool in_use = false;
  bool located = false;
  double lat = 0, lon = 0;
};

// One L201A.txt line.
struct l201a_line {
  int origin = 0;
  std::bitset<kPrefixCount> marks;  // destination prefixes served
  std::string name;                 // at most 32 characters
  std::string code;                 // 3 or 5 digits
};

struct generated_counts {
  int zips = 0, prefixes = 0, scfs = 0, schemes3 = 0, adcs = 0, named_adcs = 0, aadcs = 0, named_aadcs = 0, mixed = 0,
      schemes5_letters = 0, schemes5_flats = 0, l00_lines = 0, l201a_lines = 0;
};

struct generated_labeling {
  labeling_tables tables;  // everything but the L201A skip table and path
  std::vector<l201a_line> l201a;
  std::array<prefix_centre, kPrefixCount> centres;
  generated_counts counts;
};

// Builds the hierarchy of `zips` (any order; each ZIP once) with `seed`;
// the prefixes in without_l201a get no origin mixed ADC line.
generated_labeling build_labeling(const std::vector<place_zip>& zips, uint64_t seed,
                                  const std::set<int>& without_l201a = {});

// Great-circle distance in statute miles.
double miles_between(double lat1, double lon1, double lat2, double lon2);

// Where the pieces of a generated mailing go: the destination ZIPs, drawn
// so that every presort level gets mail.
//
// A real mailing is heavy near its origin and thin far away; the mix has
// three tiers, each taking a fixed share of the pieces:
//
// | tier  | share | ZIPs                                           | feeds           |
// |-------|-------|------------------------------------------------|-----------------|
// | dense | 45 %  | the ZIPs closest to the origin in its 3-digit  | carrier-route   |
// |       |       | area, then its state: about 300 pieces each,   | and 5-digit     |
// |       |       | 1 to 12 of them                                | containers      |
// | near  | 25 %  | the next ZIPs of the origin's state by         | 3-digit, SCF    |
// |       |       | distance, about 20 pieces each                 |                 |
// | tail  | 30 %  | any ZIP of the file, evenly                    | ADC, mixed      |
//
// "Closest" is the distance between ZIP numbers, ZIPs of the origin's
// 3-digit area first. A tier without ZIPs gives its share to the tail.
//
// A regional mix (near_each > 0) gives the near tier about near_each pieces
// a ZIP and, when the origin's state has too few ZIPs left for it, goes on
// with the ZIPs of other states closest in number. At 60 to 100 pieces a ZIP
// its ZIPs stay below a 5-digit letter package while their 3-digit areas,
// AADCs and ADCs fill trays of their own.
//
// County numbers: the file names counties; a ZIP's county number is the
// 1-based position of its county name among the sorted county names of its
// state (the same ZIP file always gives the same numbers).
//
// Thread-safety: a built mix is read-only; pick_zip changes only the
// random source it is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/refgen/public_places.h"
#include "common/random_source.h"

struct piece_zip {
  std::string zip;     // 5 digits
  std::string city;    // upper case
  std::string state;   // 2 letters
  int county = 0;      // county number in its state, from 1
};

enum zip_tier : int { kTierDense = 0, kTierNear = 1, kTierTail = 2 };

struct zip_mix {
  std::vector<piece_zip> dense, near, all;
};

// Builds the mix of `count` pieces mailed from `origin` over `places`.
// The origin need not be in the file: its state is then that of the ZIP
// nearest in number. Returns false with *error when the origin is not 5
// digits or the file holds no ZIP.
bool build_zip_mix(const std::vector<place_zip>& places, std::string_view origin, int64_t count, zip_mix* mix,
                   std::string* error, int64_t near_each = 0);

// Draws one destination and reports its tier.
const piece_zip& pick_zip(const zip_mix& mix, random_source& random, zip_tier* tier);

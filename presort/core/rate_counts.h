// The run's piece counters by rate column, filled by the class drivers as
// they write their report lines and read by the postage statement data.
//
//   index    column  pieces
//   0        HP      carrier route, High Density Plus
//   1        HD      carrier route, High Density
//   2        CR      carrier route, Basic
//   3        5B      automation 5-digit
//   4        3B      automation 3-digit
//   5        AB      automation AADC (letters) or ADC (flats)
//   6        MB      automation mixed AADC or mixed ADC
//   7        5D      non-automation 5-digit; First-Class: every
//                    non-automation piece (the "Presort" column)
//   8        3D      non-automation 3-digit
//   9        AD      non-automation AADC or ADC (letters: and 3-digit)
//   10       MD      non-automation mixed AADC or mixed ADC
//   11 + c   -       the pieces of column c (0 to 9) in containers whose
//                    destination SCF is the entry SCF (SCF flag 'S')
//   22 + c   -       of those, carrier-route pieces (c 0 to 2) for the
//                    entry ZIP5 (destination delivery unit)
//
// Thread-safety: one per run, used by the run's thread.
#pragma once

#include <array>
#include <cstdint>

enum rate_column : int {
  kRateHP = 0,
  kRateHD = 1,
  kRateCR = 2,
  kRate5B = 3,
  kRate3B = 4,
  kRateAB = 5,
  kRateMB = 6,
  kRate5D = 7,
  kRate3D = 8,
  kRateAD = 9,
  kRateMD = 10,
};
inline constexpr int kRateColumns = 11;
inline constexpr int kRateScfOffset = 11;  // SCF-flagged count of column c at 11 + c
inline constexpr int kRateDduOffset = 22;  // entry-ZIP5 count of carrier-route column c at 22 + c
inline constexpr int kRateCountSlots = kRateDduOffset + kRateCR + 1;

struct rate_counts {
  std::array<int64_t, kRateCountSlots> counts{};

  // The count at index (0 to kRateCountSlots - 1); 0 outside the table.
  int64_t operator[](int index) const {
    return index >= 0 && index < kRateCountSlots ? counts[static_cast<std::size_t>(index)] : 0;
  }

  // Adds pieces to column (0 to 10) and, when scf is set, to its SCF count
  // at 11 + column; carrier-route pieces (columns 0 to 2) counted at the SCF
  // whose ZIP5 is the entry ZIP5 (entry_zip5) also at 22 + column. False,
  // counting nothing, for a column outside 0 to 10.
  bool add(int column, int64_t pieces, bool scf, bool entry_zip5 = false) {
    if (column < 0 || column >= kRateColumns) return false;
    counts[static_cast<std::size_t>(column)] += pieces;
    if (scf) counts[static_cast<std::size_t>(kRateScfOffset + column)] += pieces;
    if (scf && entry_zip5 && column <= kRateCR) counts[static_cast<std::size_t>(kRateDduOffset + column)] += pieces;
    return true;
  }
};

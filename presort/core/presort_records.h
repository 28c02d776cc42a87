// The records of the presort engine: PIECE (one selected list record),
// SORT_GROUP (a package candidate) and PACK (a container destination).
#pragma once

#include <cstdint>

#include "presort/core/presort_levels.h"

inline constexpr int kZip5Size = 5;
inline constexpr int kRouteSize = 4;
inline constexpr int kPrimarySize = 66;  // longer primary numbers are cut

// One selected list record. Copied by value into a piece tree.
struct PIECE {
  int64_t offset = 0;         // byte position of the record in the input list; the last tie-break of every order
  int32_t key = 0;            // grouping key of the level being built; negative: no destination of that kind
  int32_t mark = 0;           // group number the piece was grouped into; 0 while not grouped
  int16_t zip4 = 0;           // the 4-digit add-on as a number (automation pieces with CRIS_SORT)
  int16_t elot_sequence = 0;  // eLOT sequence number
  char elot_direction = 0;    // 'A' ascending, otherwise descending
  char in_county = 0;         // 1 when the piece is in the configured county
  char zip5[kZip5Size + 1] = {};
  char route[kRouteSize + 1] = {};  // route type letter and three digits
  char primary[kPrimarySize + 1] = {};
  PIECE* previous = nullptr;  // the piece list of the level being built
  PIECE* next = nullptr;
};

// Consecutive pieces of one key and one ZIP segment at one level.
struct SORT_GROUP {
  int32_t group_number = 0;  // the run's number, shared by every group cut from one run
  int32_t sequence = 0;      // 1, 2, ... within the run
  int32_t pack_number = 0;   // the PACK it was put in; 0 before
  int32_t remaining = 0;     // pieces not yet placed in a container
  int32_t total = 0;         // total pieces
  int32_t pack_key = 0;      // destination used when groups are packed
  int32_t zip3 = 0;          // 3-digit ZIP of its first piece (or of that piece's 5-digit scheme)
  int32_t collected = 0;     // set when collected as unpacked
  LEVEL level = LEVEL_CRD;
  uint8_t scheme = 0;  // 1 when the key was a scheme or a destination
  PIECE* first = nullptr;
  PIECE* last = nullptr;
  PIECE* current = nullptr;
  SORT_GROUP* next = nullptr;  // link used while packing
  int32_t spare = 0;
};

// Consecutive groups with one pack key.
struct PACK {
  int32_t pack_number = 0;  // counted from 1 over the run
  int32_t piece_sum = 0;    // pieces at packing
  int32_t total = 0;        // total pieces, recomputed from the groups' remaining counts
  int32_t group_count = 0;
  LEVEL level = LEVEL_CRD;
  uint8_t scf = 0;  // 1 when the SCF of the destination's 3-digit prefix is the entry SCF
  SORT_GROUP* first = nullptr;
  SORT_GROUP* last = nullptr;
};

// The kept candidates of an address (match_candidate), their ranking tree
// and list, and the record of one resolution.
//
// A candidate with REL 58 or more becomes a match_candidate; the
// candidates are held in a 2-3 tree (common/limb.h) whose nodes come from a
// fixed pool, and flattened into the candidate list after each change. The
// reply writers read the list.
#pragma once

#include <cstdint>

#include "common/cass_log.h"
#include "common/limb.h"
#include "matching/urbanization.h"

constexpr int MAX_CANDIDATES = 256;
constexpr int CANDIDATE_TREE_NODES = 512;
constexpr int ADDRESS_FLAG_BYTES = 7;  // 56 address flag bits

using address_flag_set_bytes = std::uint8_t[ADDRESS_FLAG_BYTES];

// Address flag bit n (0-55) of a flag set: byte n / 8, bit n % 8, the
// least significant bit first.
inline bool address_flag_bit(const address_flag_set_bytes& flags, int n) {
  return (flags[n / 8] & (1u << (n % 8))) != 0;
}

// Whether any of the address flag bits first..last is set.
inline bool any_address_flag_bit(const address_flag_set_bytes& flags, int first, int last) {
  for (int n = first; n <= last; ++n) {
    if (address_flag_bit(flags, n)) return true;
  }
  return false;
}

struct match_candidate {
  const char* log_text;      // CASS log text with its diagnostics, or an empty text
  int pool_index;            // the phy_candidate it stands for; -1 for current_candidate
  int rel;
  int first_pool_index;
  int county;
  std::uint8_t address_flags[ADDRESS_FLAG_BYTES];
  char type_notes[35];       // record type letter, blank, z4 notes
  char city[29];
  char state[3];
  char zip[6];
  char zip4[5];
  char delivery_point[4];    // two digits and the check digit
  char carrier_route[5];
  char delivery_line[193];   // unique-ZIP candidates only
  char urbanization[URB_NAME_SIZE];  // at most 64 characters: an input urbanization may pass the data's 28
  char firm[65];
  char shadow[65];
  char pmb[34];
  char predir[3];
  char street[29];
  char suffix[5];
  char postdir[3];
  char unit[5];
  char match_method[3];
  char primary[65];
  char secondary[65];
  char previous_secondary[65];
  std::uint8_t dpv_result;   // 255 until looked up
  // What scoring marked (common/cass_log.h), kept whatever the request
  // mask, so that a report needs no diagnostic log text.
  CASS_FLAGS cass_flags;
  CASS_PENALTIES penalties;
  CASS_BONUSES bonuses;
  std::uint8_t penalty_points[kCassPenaltyBits];
  std::uint8_t bonus_points[kCassBonusBits];
};

// One candidate considered by a resolution.
struct considered_candidate {
  int rel;
  std::uint8_t address_flags[ADDRESS_FLAG_BYTES];
  std::uint8_t name_score;
  char record_type;
  const char* notes;
  std::uint8_t dpv_low;  // low two bits of the DPV result
};

// The record of one resolution, cleared by each.
struct resolution_record {
  std::int16_t outcome;    // 0 open, -1 decided without a match, >0 the chosen list position
  std::int16_t threshold;
  std::int16_t considered;
  std::uint8_t mode;       // 1, 2 or 3
  considered_candidate candidates[MAX_CANDIDATES];
  // Counters over the considered candidates.
  std::uint16_t alternate_highrise, alternate_highrise_derived, dp_alternate, zip_change, city_change, alias,
      orthographic_change, unique_table, no_such_number, several_routes, deliverable, type_p, type_r, type_m,
      type_other, perfect, visibly_perfect, directionals_not_adjacent;
};

// The per-address counters of the candidates; default-constructed is the
// start of an address.
struct candidate_counters {
  int count = 0;             // match_candidates stored
  int listed = 0;            // entries of the candidate list
  int best_rel = 0;
  int best_deliverable_rel = 0;  // of the candidates with a carrier route
  int best_name_score = 0;       // of the candidates without one
  int no_route_nsn = 0;          // candidates without carrier route, with / without no-such-number
  int no_route_other = 0;
  std::uint8_t clean_exact = 0;
  LIMB* tree_root = nullptr;
  int tree_nodes = 0;
};

struct candidate_state {
  candidate_counters counters;
  match_candidate items[MAX_CANDIDATES];
  match_candidate* list[MAX_CANDIDATES];  // position p at list[p - 1]
  LIMB nodes[CANDIDATE_TREE_NODES];
  resolution_record resolution;
};

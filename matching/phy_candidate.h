// The candidate records of the searches: the pool of phy_candidates that
// the street, highrise and firm searches fill, and current_candidate, which
// the PO box, rural route, general delivery and military searches fill.
//
// Both begin with the same address part (candidate_address). The pool is
// emptied per address by resetting its count; records are never freed one
// by one.
#pragma once

#include <cstdint>

#include "matching/urbanization.h"

constexpr int PHY_POOL_SIZE = 1024;

// Bits of candidate_address::flags.
constexpr std::uint8_t PHYC_FLAG_SVC_BOTH = 1;   // street svc bit 0x10 with bit 0x20
constexpr std::uint8_t PHYC_FLAG_SVC_ONLY = 2;   // street svc bit 0x10 without bit 0x20
constexpr std::uint8_t PHYC_FLAG_NSN = 4;        // no such number (<NSN>)
constexpr std::uint8_t PHYC_FLAG_ND2 = 8;        // <ND2>
constexpr std::uint8_t PHYC_FLAG_USX = 16;       // <USX>
constexpr std::uint8_t PHYC_FLAG_DROPPED = 32;   // REL 57 or less (set by the evaluation)
// The bits a clone keeps of its base: the street service, which belongs to
// the street, not to the add-on lookup of one reading of it.
constexpr std::uint8_t PHYC_FLAGS_KEPT_BY_CLONE = PHYC_FLAG_SVC_BOTH | PHYC_FLAG_SVC_ONLY;

// The address part shared by phy_candidate and current_candidate.
struct candidate_address {
  char* note;       // diagnostic note (third note pool); diagnostic mode only
  char* note_text;  // start of the diagnostic text (second note pool)
  char* note_end;   // write position in that text
  // Bytes of the note and of the note text (NUL included) that their
  // writers may fill; 0 when the pointers are null (diagnostic mode off).
  std::uint32_t note_size;
  std::uint32_t note_text_size;
  int zip_key;      // apz; -1 none
  int street_key;   // aps; -1 none
  std::int16_t score_value1;
  std::int16_t urb_key;  // apu; -1 none
  std::int16_t score_value2;
  std::int16_t scoring_word;
  char predir[3];
  char street[29];
  char suffix[5];
  char postdir[3];
  char urbanization[URB_NAME_SIZE];  // at most 64 characters: an input urbanization may pass the data's 28
  char firm[65];
  char unit[5];
  char zip4[5];
  char carrier_route[5];
  char delivery_point[4];
  char z4_notes[33];
  char shadow[65];
  std::uint8_t primary_rule;
  std::uint8_t secondary_rule;
  std::uint8_t flags;        // PHYC_FLAG_* below
  char record_type[2];
  std::uint8_t unused_points;
  char primary[65];
  char secondary[65];
  char previous_secondary[65];
  std::uint8_t dpv_result;   // 255 none
};

// A search candidate of the pool.
struct phy_candidate {
  candidate_address a;
  int street_block;       // rng of the street's ZIP+4 block
  int record_block;       // rng of a highrise or firm record's block
  std::int16_t base_index;
  std::int16_t clone_mark;  // -1 in every clone
  char word_texts[3][29];
  char zip[6];
  std::uint8_t name_score;
  std::uint8_t match_method;
  std::uint8_t counters[4];
  std::uint8_t replaced_names;
  std::uint8_t creator;
  std::int8_t first_name_token;
  std::int8_t last_name_token;
  // Index into expurb; -1 none. This is the byte that a fresh record sets
  // to -1 besides the name tokens: an entry of 0 would name a real entry.
  std::int16_t urb_entry;
  std::uint8_t word_match;  // token named by the word match of a scored row; 0 none
};

// The candidate of the record-type searches, with its REL and two
// diagnostic texts.
struct current_candidate_record {
  candidate_address a;
  std::int16_t rel;
  char diagnostic[2][128];
};

// Pool state; default-constructed is the start of an address.
struct phy_pool_state {
  std::uint16_t used = 0;  // records handed out
  std::int16_t last = -1;  // phyc_last: the record handed out last
  std::int16_t base = -1;  // phyc_base: the last fresh record
};

// The candidate records of the searches: the pool of phy_candidates that
// the street, highrise and firm searches fill, and current_candidate, which
// the PO box, rural route, general delivery and military searches fill.
//
// Both begin with the same address part (candidate_address). The pool is
// emptied per address by resetting its count; records are never freed one
// by one.
#pragma once

#include <cstdint>

constexpr int PHY_POOL_SIZE = 1024;

// The address part shared by phy_candidate and current_candidate.
struct candidate_address {
  char* note;       // diagnostic note (third note pool); diagnostic mode only
  char* note_text;  // start of the diagnostic text (second note pool)
  char* note_end;   // write position in that text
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
  char urbanization[29];
  char firm[65];
  char unit[5];
  char zip4[5];
  char carrier_route[5];
  char delivery_point[4];
  char z4_notes[33];
  char shadow[65];
  std::uint8_t primary_rule;
  std::uint8_t secondary_rule;
  std::uint8_t flags;        // 1, 2 street service; 4 <NSN>; 8 <ND2>; 16 <USX>; 32 dropped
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
  std::int16_t urb_entry;  // index into expurb; -1 none
  std::uint8_t word_match;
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

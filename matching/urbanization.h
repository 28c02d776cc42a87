// Puerto Rico urbanization readings of the address: the urbanizations the
// urbanization search expects (expurb), the trailing ones found for
// candidates (trlurb), and the one read from a whole line without a key
// (isourb).
#pragma once

#include <cstdint>

constexpr int URB_LIST_SIZE = 256;
constexpr int URB_NAME_SIZE = 65;

struct urb_match {
  std::int32_t key_token;  // the token whose key found the row (0 for isourb)
  std::int32_t first;      // token range covered by the name
  std::int32_t last;
  std::int32_t service;    // svc of the urb row
  std::int16_t urb_key;    // apu; -1 for isourb
  char name[URB_NAME_SIZE];
  std::uint8_t score;      // 0-100
};

// The key state of the urbanization search of one line.
struct urb_key_state {
  std::uint8_t priority;       // 6 down to 1
  std::int8_t range_first;
  std::int8_t range_last;
  std::int16_t used_mark[32];  // per token
  std::int16_t keys[9];        // key 0 the token's own key, then its form keys
  std::uint8_t key_form[9];
  std::uint8_t key_count;
  std::int16_t row_counts[2][9];  // per key column and key
  // The line reads as Puerto Rico place words (pr_urbanization_words), so
  // its number words may be keyed too.
  std::uint8_t place_words;
};

// Per-address scalars of the urbanization readings; default-constructed is
// the start of an address.
struct urb_counts {
  std::int16_t expurb = 0;
  std::int16_t trlurb = 0;
  std::int16_t isourb = 0;
  std::int8_t identified_first = -1;  // the urbanization identified last
  std::int8_t identified_last = -1;
};

struct urbanization_state {
  urb_counts counts;
  urb_match expurb[URB_LIST_SIZE];
  urb_match trlurb[URB_LIST_SIZE];
  urb_match isourb;
  urb_key_state keys;
};

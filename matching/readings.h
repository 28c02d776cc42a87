// The readings of the delivery lines: a street line read as primary number,
// directionals, street name and suffix (street_reading), and the secondary
// units at the end of a line (unit_reading). Plain records, copied whole.
//
// Token fields are indices into the token table; -1 means none. A
// default-constructed reading is the cleared one.
#pragma once

#include <cstdint>

#include "matching/input_token.h"

constexpr int STREET_NAME_MAX = 28;   // characters of a street name
constexpr int PRIMARY_NUMBER_MAX = 10;
constexpr int SECONDARY_NUMBER_MAX = 16;
constexpr int DIRECTIONAL_SIZE = 3;
constexpr int SUFFIX_SIZE = 5;
constexpr int DESIGNATOR_SIZE = 5;

struct street_reading {
  std::uint8_t number_after = 0;   // the primary number ends the line, after the name
  std::uint8_t number_joined = 0;  // the primary number was joined from two tokens
  std::uint8_t unit_dropped = 0;   // a unit reading of the line was given up for this reading
  std::int8_t number_first = -1;
  std::int8_t number_last = -1;
  std::int8_t predir_token = -1;
  std::int8_t name_first = -1;
  std::int8_t name_last = -1;
  std::int8_t suffix_token = -1;
  std::int8_t postdir_token = -1;
  std::int8_t urb_first = -1;  // an urbanization that ends the line (Puerto Rico)
  std::int8_t urb_last = -1;
  char number[TOKEN_TEXT_SIZE] = {};   // at most 10 characters
  char predir[DIRECTIONAL_SIZE] = {};  // standard form
  char name[TOKEN_TEXT_SIZE] = {};     // tokens joined by single blanks, at most 28 characters
  char suffix[SUFFIX_SIZE] = {};       // standard form
  char postdir[DIRECTIONAL_SIZE] = {};
};

// Two unit slots, each a designator (or '#') with its secondary number.
struct unit_reading {
  std::int8_t designator[2] = {-1, -1};
  std::int8_t number_first[2] = {-1, -1};
  std::int8_t number_last[2] = {-1, -1};
  std::uint8_t slots = 0;  // 0, 1 or 2
  char designator_text[2][DESIGNATOR_SIZE] = {};  // standard form, or the token's text
  char number[2][TOKEN_TEXT_SIZE] = {};           // at most 16 characters
};

inline void street_reading_copy(street_reading& dst, const street_reading& src) { dst = src; }
inline void unit_reading_copy(unit_reading& dst, const unit_reading& src) { dst = src; }

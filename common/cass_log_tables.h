// Constant name tables of the CASS log, each in its own data file:
//   cass_flag_table.cc      kCassFlagTable     flags 0 to 64
//   cass_penalty_table.cc   kCassPenaltyTable  penalties 0 to 71
//   cass_bonus_table.cc     kCassBonusTable    bonuses 0 to 15
//   cass_word_tables.cc     kCassTokenClasses, kCassMatchMethods
// Read them through the functions of cass_log.h.
#pragma once

#include "common/cass_log.h"

// One penalty or bonus: the text printed for it (its line breaks included)
// and the points the text shows (the first value where it shows two).
struct cass_bit_name {
  const char* text;
  int points;
};

extern const char* const kCassFlagTable[kCassNamedFlags];
extern const cass_bit_name kCassPenaltyTable[kCassPenaltyBits];
extern const cass_bit_name kCassBonusTable[kCassBonusBits];
extern const char* const kCassTokenClasses[7];  // token bytes 121 to 127
extern const char* const kCassMatchMethodNames[kCassMatchMethods];

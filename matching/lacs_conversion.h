// The LACSLink conversion state of one address: the old address as the
// engine read it (lax_input), the case kind, and the converted addresses
// found for it (lax_conversion). The thread record embeds one; the lookup
// state it works with (found key, secondary value, street record) is the
// thread's lax_thread_state (refdata/lacs_lookup.h).
//
// Plain data. lax_conversion_reset clears it for a new address; the slots
// past `count` hold nothing meaningful.
#pragma once

#include <cstdint>

#include "refdata/lacs_lookup.h"

constexpr int LAX_TEXT_SIZE = 65;       // a text of lax_input
constexpr int LAX_CONVERSIONS = 64;     // slots of converted addresses
constexpr int LAX_LINE_SIZE = 65;       // a conversion's address line

// Case kinds (lax_classify).
constexpr int LAX_KIND_NONE = 0;
constexpr int LAX_KIND_MARKED = 1;   // the chosen candidate's ZIP+4 range is marked L
constexpr int LAX_KIND_ROUTE = 2;    // rural route or highway contract with a route street record
constexpr int LAX_KIND_POBOX = 3;    // PO box with a PO box street record
constexpr int LAX_KIND_STREET = 4;   // nothing chosen; the street was found in llk_strname.txt

// LACSLink result codes of the address (address_words::lacs_result).
constexpr int LAX_NOT_CONVERTED = 0;    // no case, or a box / route line LACSLink does not hold
constexpr int LAX_NOT_FOUND = 1;        // a case whose line is not in the index or cannot be built
constexpr int LAX_UNDECIDED = 2;        // several converted addresses, no rule picks one
constexpr int LAX_CONVERTED = 3;
constexpr int LAX_CONVERTED_RETRY = 4;  // converted after designator and secondary were dropped
constexpr int LAX_NO_NEW_ADDRESS = 5;   // the line's records carry no new address
constexpr int LAX_NO_STREET = 7;        // no LACSLink street record
constexpr int LAX_STREET_TIE = 8;       // the scored street search ended in a tie

// The old address. Texts are NUL-terminated; sizes include the NUL.
struct lax_input {
  char type = 0;      // record type letter
  char route[5] = {};
  char zip11[12] = {};  // ZIP, add-on and delivery point digits
  char city[29] = {};
  char state[3] = {};
  char key_zip[13] = {};  // the ZIP, or ZIP, add-on and delivery point: the first 5 make the key
  char primary[LAX_TEXT_SIZE] = {};
  char predir[LAX_TEXT_SIZE] = {};
  char street[LAX_TEXT_SIZE] = {};
  char suffix[LAX_TEXT_SIZE] = {};
  char postdir[LAX_TEXT_SIZE] = {};
  char designator[LAX_TEXT_SIZE] = {};
  char secondary[LAX_TEXT_SIZE] = {};
  char urbanization[LAX_TEXT_SIZE] = {};
};

// One converted address.
struct lax_conversion {
  lax_record record;      // the decoded record it came from
  int highrise;           // 1 for record type 'H'
  char primary[11];
  char secondary[9];
  char line[LAX_LINE_SIZE];  // its address line, for the duplicate test
  char zip[6];
  char addon[5];
  char delivery_point[3];
  std::uint8_t secondary_mark;  // the secondary value found ends its secondary or primary number
};

struct lax_conversion_state {
  lax_input input;
  int kind = LAX_KIND_NONE;
  std::uint8_t retry = 0;   // the line was looked up again without designator and secondary
  int count = 0;            // converted addresses in `slots`
  int no_address = 0;       // records of the run without a new address
  int dropped = 0;          // conversions past the 64 slots, left out (logged once)
  lax_conversion slots[LAX_CONVERSIONS] = {};
};

// Clears the input and the counts; the slots are left as they are.
inline void lax_conversion_reset(lax_conversion_state& s) {
  s.input = lax_input{};
  s.kind = LAX_KIND_NONE;
  s.retry = 0;
  s.count = 0;
  s.no_address = 0;
  s.dropped = 0;
}

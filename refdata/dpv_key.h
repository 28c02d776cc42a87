// The DPV key of a delivery point (dpv_format.h) and its digest.
//
// dpv_make_key is the whole key builder, given the replacement list of the
// ZIP+4's section; emdp (dpv_lookup.h) calls it with the calling thread's
// current section. The SuiteLink key starts with the same key.
//
// Thread-safety: pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/sha256.h"
#include "refdata/dpv_format.h"

// Results of the key builder.
enum dpv_key_rc : int {
  kDpvKeyOk = 0,
  kDpvKeyBadZip4 = -1,         // the ZIP+4 field is not 9 digits
  kDpvKeyBadSecondary = -2,    // a secondary that begins with a blank is not all blank
  kDpvKeySecondaryWidth = -3,  // the secondary field is not 8 characters
  kDpvKeyPrimaryWidth = -4,    // the primary field is not 10 characters
};

// One record of a replacement list.
struct dpv_replacement {
  uint32_t zip4 = 0;   // the integer of the 9 digits
  uint16_t addon = 0;  // 0 to 9999
};

// The record of zip4 in a list sorted by zip4, or null.
const dpv_replacement* dpv_find_replacement(std::span<const dpv_replacement> list, uint32_t zip4);

// Rows of the key's constant tables (dpv_key_tables.cc).
struct dpv_secondary_word {
  const char* field;  // an 8-character secondary field
  char letter;        // the letter it is keyed as
};
extern const dpv_secondary_word dpv_secondary_words[6];
extern const char* const dpv_repeated_digit_primaries[9];  // by digit 1 to 9: the four digits keyed in place

// The four fields of a key, blank-padded, without NULs.
struct dpv_key_fields {
  char zip4[dpv_format::kZip4Width];
  char primary[dpv_format::kPrimaryWidth];
  char designator[dpv_format::kDesignatorWidth];
  char secondary[dpv_format::kSecondaryWidth];
};

// Copies each text left-aligned into its blank field; a text longer than
// its field is cut to it.
void dpv_fill_fields(std::string_view zip4, std::string_view primary, std::string_view designator,
                     std::string_view secondary, dpv_key_fields* fields);

// True when the first 9 characters of the field are digits.
bool dpv_zip4_is_digits(const dpv_key_fields& fields);

// Builds the key of the fields: the ZIP+4 must be 9 digits (else -1), the
// secondary exactly 8 characters (-3) and, when it begins with a blank, all
// blank (-2), the primary exactly 10 characters (-4); the designator is
// cut or padded to 4 characters. replacements: the list of the ZIP+4's
// section (may be empty). Returns 0 with *key set, or a dpv_key_rc with
// *key unchanged. Nothing is written outside *key.
[[nodiscard]] int dpv_make_key(std::string_view zip4, std::string_view primary, std::string_view designator,
                               std::string_view secondary, std::span<const dpv_replacement> replacements,
                               uint64_t* key);

// The digest that probes the bit tables: sha20 of the key's 8 bytes, most
// significant first.
void dpv_key_digest(uint64_t key, uint8_t digest[kSha20Size]);

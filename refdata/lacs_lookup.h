// LACSLink lookups: whether an old address line is in the hashed index,
// the new address's key and secondary value it gives, the run of
// new-address records of that key, and the decoding of a record
// (lacs_format.h).
//
// All working state is the calling thread's lax_thread_state; the tables
// (lacs_data.h) are shared and only read. Every text these lookups fill has a
// fixed field in that state and is bounded by it.
//
// Thread-safety: any thread, between the opens and lax_close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/sha256.h"
#include "refdata/lacs_data.h"
#include "refdata/lacs_format.h"

// The fields of a decoded new-address record; texts NUL-terminated.
struct lax_record {
  char addon_low[5];
  char addon_high[5];
  char primary_low[11];
  char primary_high[11];
  char primary_parity[2];  // B, E, O or empty
  char designator[5];
  char secondary_low[9];
  char secondary_high[9];
  char secondary_parity[2];
  char predir[3];
  char street[29];
  char suffix[5];
  char postdir[3];
  char route[5];      // all 4 characters, blanks kept
  char last_line[7];  // all 6 characters, blanks kept
  char type;          // F, G, H, P, R, S; '\0' none
};

// The lookup state of one thread. The engine's thread record embeds one
// and binds it; other threads get a private one of their own.
struct lax_thread_state {
  char key_zip[lacs_format::kKeyZipSize + 1] = {};        // the ZIP code of the key
  char key_line[lacs_format::kKeyLineSize + 1] = {};      // lax_key_line
  uint8_t chain[lacs_format::kChainBytes] = {};           // the digest chain
  int digests = 0;                                        // digests in the chain
  int last_start = 0;                                     // the last usable start position
  char found_key[lacs_format::kFoundKeyDigits + 1] = {};  // lax_found_key: ZIP, add-on, delivery point
  char found_secondary[5] = {};                           // lax_found_secondary; empty when none
  int secondary_class = 0;                                // 1 "1/2", 2 one letter, 3 letters, 4 other; 0 none
  lax_record record = {};                                 // the last record decoded
  // Street matching (lacs_street.h): the record found and the outcome of
  // the scored search (0 not used, 1 one best record, 2 a tie).
  const char* street_record = nullptr;
  int street_outcome = 0;
};

lax_thread_state& thread_lax_state() noexcept;
void bind_thread_lax_state(lax_thread_state* state) noexcept;

// Sets the key of the next lookup: the first 5 characters of zip and the
// line. Returns 0, or -1 (nothing changed) when zip has fewer than 5
// characters or the line more than 50, which no key holds.
[[nodiscard]] int lax_set_key(std::string_view zip, std::string_view line);

// lax_sha_hsl results.
enum lax_sha_rc : int {
  kLaxKnown = 0,
  kLaxUnknown = -1,        // the line is not in llk.hsl; nothing else changed
  kLaxReadFailed = -2,     // file mode: a table read failed (logged)
  kLaxChainFull = -3,      // a byte table needs more than 7 digests (logged)
  kLaxDamagedAnswer = -4,  // the byte tables give no valid key (logged)
  kLaxNotOpen = -5,        // the hashed tables are not loaded
};

// Looks the thread's key up in the hashed index. On kLaxKnown the found
// key, the secondary value and its class are set.
[[nodiscard]] int lax_sha_hsl();

// The answer of byte table n (0 to 5) for the thread's digest chain, into
// *out. Returns 0, kLaxReadFailed or kLaxChainFull.
[[nodiscard]] int lax_hs_byte(int n, uint8_t* out);

// Turns the six answers into the 11-digit key (key: 12 bytes) and the
// secondary value (secondary: 5 bytes) with its class. Returns 0, or
// kLaxDamagedAnswer when b0 to b4 are not digits plus one or give more than
// 11 digits (nothing written then).
[[nodiscard]] int lax_decode_answers(const uint8_t b[6], char key[lacs_format::kFoundKeyDigits + 1], char secondary[5],
                                     int* secondary_class);

// The class of a secondary value: 1 for "1/2", 2 one letter, 3 letters
// only, 4 any other; 0 for an empty text.
int lax_secondary_class(std::string_view value);

// The records of llk_rv9.esd whose key is the first nine digits of the
// thread's found key: *first and their number; 0 with *first null when
// there are none.
int lax_find_run(const lacs_rv9_record** first);

// Decodes a record into the thread's lax_record. Returns 0 for a record
// without a new address, 1 when decoded, -1 for a damaged record (an index
// past its table, an add-on past 9999), which is logged.
[[nodiscard]] int lax_decode(const lacs_rv9_record& record);

// Unpacks n characters from packed text (lacs_format.h) into out (cap
// bytes) with a NUL. Returns 0, or -1 with out empty when the bytes are too
// few, cap too small, or a character lies outside the alphabet.
[[nodiscard]] int lax_unpack40(int n, std::span<const uint8_t> packed, char* out, std::size_t cap);

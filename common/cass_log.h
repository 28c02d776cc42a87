// The CASS log record of the candidate being scored.
//
// For every scored candidate the matching engine records why it scored as
// it did: one score per input token, the flags it observed (CASS_FLAGS), the
// penalties (CASS_PENALTIES) and bonuses (CASS_BONUSES) it applied, the
// outcome of the ZIP+4 assignment and a free diagnostic text. The record
// lives in the calling thread's context (common/thread_context.h); every
// operation below works on the record of the calling thread, so threads
// never share one. The decoder of the text form is in cass_log_report.h.
//
// Bit n of a set lives in byte n / 8, bit n % 8, least significant bit
// first (bit 0 is 0x01 of the first byte).
//
// Token part (32 bytes; n = token count, at most 28):
//   byte      meaning
//   0         n
//   1..n      one byte per token: 0-100 a score, 121-127 a token class
//             (cass_token_class_name); 101-120 are not used
//   n+1       count of tokens excluded from the average
//   n+2       penalty total (low byte)
//   n+3       bonus total (low byte)
//
// Text form (one line; hexadecimal digits 0-9 and A-F, two per byte, high
// nibble first):
//   part         digits / text
//   token part   2(n+4) digits: token part bytes 0 to n+3 (at most 64)
//   FLAGS        18 digits: the 9 bytes of CASS_FLAGS
//   PENALTIES    18 digits: the 9 bytes of CASS_PENALTIES
//   BONUSES      4 digits: the 2 bytes of CASS_BONUSES
//   ZIP+4 part   empty when no ZIP+4 assignment was made; else 4 digits
//                (status byte, count byte c), up to c+1 notes each ended
//                by "/" (none when c is 255), then on success the 4-digit
//                add-on, "/", the 4-character carrier route, "/" and a
//                flags text of at most 15 characters
//   diagnostics  "<<", the candidate's diagnostic text, ">>"; inside it
//                0x1D stands for a TAB and 0x1E for a line break
// A text that begins with "<<" carries only the diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kCassFlagBits = 72;  // bits of CASS_FLAGS; 0 to 64 have names
constexpr int kCassNamedFlags = 65;
constexpr int kCassPenaltyBits = 72;   // all named
constexpr int kCassBonusBits = 16;     // all named
constexpr int kCassMaxTokens = 28;     // scores the token part holds
constexpr int kCassMatchMethods = 25;  // match methods 0 to 24

struct CASS_FLAGS {
  std::uint8_t bytes[9];
};
struct CASS_PENALTIES {
  std::uint8_t bytes[9];
};
struct CASS_BONUSES {
  std::uint8_t bytes[2];
};

// Status bits of the ZIP+4 part.
constexpr std::uint8_t kZip4Fatal = 1;  // fatal range error
constexpr std::uint8_t kZip4Ambiguous = 2;
constexpr std::uint8_t kZip4Failure = 4;
constexpr std::uint8_t kZip4Variants = 8;  // several number variants tried (not printed)
constexpr std::uint8_t kZip4Success = 16;
constexpr std::uint8_t kZip4NoNotes = 255;  // count byte: no notes follow

struct CASS_LOG {
  std::int16_t penalty_total;   // sum of the penalty points of the current candidate
  std::int16_t bonus_total;     // sum of the bonus points
  char flags_text[19];          // 18 digits of CASS_FLAGS and a NUL
  char penalties_text[19];      // 18 digits of CASS_PENALTIES and a NUL
  char bonuses_text[5];         // 4 digits of CASS_BONUSES and a NUL
  char token_text[65];          // at most 64 digits of the token part and a NUL
  std::uint8_t token_part[32];  // see the table above
  CASS_FLAGS flags;
  CASS_PENALTIES penalties;
  CASS_BONUSES bonuses;
  // The points each penalty (bonus) added to its total, summed over its
  // charges and held at 255; cleared with the bits.
  std::uint8_t penalty_points[kCassPenaltyBits];
  std::uint8_t bonus_points[kCassBonusBits];
};

// Writes 2n upper-case hexadecimal digits of bytes[0..n) and a NUL into
// out (2n + 1 bytes); n = 0 writes an empty text.
void hex_encode(const std::uint8_t* bytes, std::size_t n, char* out) noexcept;

// Reads 2n hexadecimal digits (0-9, A-F) of text into bytes[0..n).
// Returns false, leaving bytes unchanged, when the text ends sooner or holds
// another character among them.
[[nodiscard]] bool hex_decode(const char* text, std::uint8_t* bytes, std::size_t n) noexcept;

// Bit operations on the calling thread's record; n counts from 0. A bit
// outside its set (n < 0 or n >= its size) is ignored; flags_test of such
// a bit returns 0.
void flags_set(int n) noexcept;
int flags_test(int n) noexcept;  // non-zero when bit n is set
void flags_clear() noexcept;     // all 72 bits
void penalty_set(int n) noexcept;
void penalty_clear() noexcept;  // the bits and their points
void bonus_set(int n) noexcept;
void bonus_clear() noexcept;    // the bits and their points

// Write the FLAGS, PENALTIES and BONUSES texts of the thread's record from
// its bit sets.
void flags_hex() noexcept;
void penalty_hex() noexcept;
void bonus_hex() noexcept;

// Clears the 32 token part bytes of the thread's record.
void casslog_reset() noexcept;

// Scoring's entries in the token part. The score of token i (from 0) goes
// to byte i + 1; tokens from the 29th on have no place and are not stored
// (returns false). The excluded count goes behind the scores of the
// thread's token count (capped at 28).
bool casslog_set_score(int token, std::uint8_t value) noexcept;
void casslog_set_excluded(std::uint8_t count) noexcept;

// Completes the thread's record and writes its text form, parts 1 to 5:
// token part byte 0 becomes the thread's input token count, capped at 28;
// the excluded count is capped at that count; bytes n+2 and n+3 get the low
// bytes of the totals; the four hex texts are written; out gets them and
// zip4_part (null: empty) joined. Writes at most out_size bytes, NUL
// included. Returns the length written.
int casslog_text(char* out, std::size_t out_size, const char* zip4_part, int penalty_total,
                 int bonus_total) noexcept;

// The ZIP+4 part: the 4 digits of the status and count bytes, then text
// (null: empty). Writes at most out_size bytes, NUL included. Returns the
// length written.
int casslog_zip4_part(std::uint8_t status, std::uint8_t count, const char* text, char* out,
                      std::size_t out_size) noexcept;

// The name of a match method: n = -1 gives method 0 ("CLONE"), 1 to 24
// their names, any other n (0 included) "UNKNOWN".
const char* match_method_name(int n) noexcept;

// The printed name of a bit (with its leading line breaks), or null for a
// bit without a name (flags 65 to 71, or outside the set).
const char* cass_flag_name(int n) noexcept;
const char* cass_penalty_name(int n) noexcept;
const char* cass_bonus_name(int n) noexcept;

// The points the name of a penalty or bonus shows (the first value where
// it shows two); 0 outside the set. Scoring decides what it charges.
int cass_penalty_points(int n) noexcept;
int cass_bonus_points(int n) noexcept;

// The class name of a token byte 121 to 127, else null.
const char* cass_token_class_name(std::uint8_t value) noexcept;

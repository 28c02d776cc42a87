/*
 * Turns a word into two numbers that stand for its sound or its numeric value. meta_word_key works
 * on a copy without blanks and picks the route: leading digits become a number key, other words go
 * through double_metaphone and their codes through meta_encode. The one side effect is a log entry
 * for a code character that has no digit.
 */
#include "common/meta_key.h"

#include <climits>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/metaphone.h"
#include "common/text.h"

namespace {

constexpr uint32_t kNumberLimit = 0xFFFFFF;
// Most digits gathered from a word that begins with neither digit nor letter.
constexpr int kMaxGatheredDigits = 63;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The key digit of one code character; -1 for a character no code holds.
int key_digit(char c) {
  if (c == '0') return 0xE;
  if (c == ' ') return 0xF;
  if (c < 'A' || c > 'Z') return -1;
  for (const meta_digit_row& row : meta_digit_table) {
    if (row.letter == c) return row.digit;
  }
  return 0;
}

// The value of a run of digits as atoi reads it: saturating at INT_MAX.
uint32_t digits_value(const char* digits, int count) {
  // Stays at or below INT_MAX before each step, so the next multiplication cannot overflow 64
  // bits.
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) {
    v = v * 10 + static_cast<uint64_t>(digits[i] - '0');
    if (v > INT_MAX) return INT_MAX;
  }
  return static_cast<uint32_t>(v);
}

// key1 of a number.
uint32_t number_key(uint32_t v) {
  if (v == 0) return kNumberLimit;
  // 16777216 gives 1, and the saturated 2147483647 gives 127.
  return v >= kNumberLimit ? v % kNumberLimit : v;
}

}  // namespace

uint32_t meta_encode(char* code) {
  int len = static_cast<int>(std::strlen(code));
  while (len > 1 && code[len - 1] == 'S') code[--len] = '\0';
  char key_text[] = "0X00000000";
  uint32_t key = 0;
  for (int i = 0; i < 8 && i < len; ++i) {
    const int digit = key_digit(code[i]);
    if (digit < 0) {
      const std::string text = std::string("FATAL: meta_encode(") + key_text + ")";
      NUVLogErr(-1, "meta_encode()", text.c_str(), code);
      return 0;
    }
    key_text[2 + i] = "0123456789ABCDEF"[digit];
    // The first digit lands in the top four bits: LP gives 0x70000000, then 0x7A000000.
    key |= static_cast<uint32_t>(digit) << (28 - 4 * i);
  }
  return key;
}

int meta_word_key(const char* word, uint32_t* key1, uint32_t* key2) {
  *key1 = 0;
  *key2 = 0;
  if (word == nullptr) return 0;
  // strncpy adds no terminator to a word that fills META_WORD_MAX; the zero fill provides it.
  char text[META_BUFFER_SIZE] = {};
  std::strncpy(text, word, META_WORD_MAX);
  if (std::strchr(text, ' ') != nullptr) fcmn_strip_blanks(text);

  if (is_digit(text[0])) {
    int n = 0;
    while (is_digit(text[n])) ++n;
    *key1 = number_key(digits_value(text, n));
    return 0;
  }
  if (!is_letter(text[0])) {
    char digits[kMaxGatheredDigits];
    int n = 0;
    for (const char* p = text; *p != '\0' && n < kMaxGatheredDigits; ++p) {
      if (is_digit(*p)) digits[n++] = *p;
    }
    if (n > 0) {
      const uint32_t key = number_key(digits_value(digits, n));
      if (key != 0) {
        *key1 = key;
        return 0;
      }
    }
  }
  char primary[META_CODE_SIZE];
  char alternate[META_CODE_SIZE];
  // The alternate code is filled in either case; the result decides whether it becomes key2.
  const int result = double_metaphone(text, primary, alternate);
  *key1 = meta_encode(primary);
  *key2 = result != 0 ? meta_encode(alternate) : 0;
  return result;
}

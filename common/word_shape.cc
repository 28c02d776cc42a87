/*
 * Sorts address words into shapes by counting kinds of characters in one pass and then deciding
 * from the counts. The checks of fcmn_word_class run in a fixed order, later ones relying on
 * earlier ones having failed, and fcmn_ordinal_ending tells it 21ST from 21TH. The smaller word
 * tests give up at the first character they do not accept, with 0 or, in fcmn_mixed_class, -2.
 */
#include "common/word_shape.h"

#include <cstring>

#include "common/text.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* fcmn_ordinal_ending(const char* digits, int count) {
  const int last = digits[count - 1] - '0';
  // The last two digits decide: 111 gives 11 and so TH, 101 gives 1 and so ST, and 100 gives 0,
  // which ends in the default TH.
  const int last_two = count >= 2 ? (digits[count - 2] - '0') * 10 + last : last;
  if (last_two >= 4 && last_two <= 20) return "TH";
  switch (last) {
    case 1: return "ST";
    case 2: return "ND";
    case 3: return "RD";
    default: return "TH";
  }
}

int fcmn_is_vowel(char c) {
  return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y' ? 1 : 0;
}

int fcmn_is_numeric(const char* text) {
  int n = 0;
  for (; text[n] != '\0'; ++n) {
    if (!is_digit(text[n]) && text[n] != '.') return 0;
  }
  return n;
}

int fcmn_is_alpha(const char* text) {
  int n = 0;
  for (; text[n] != '\0'; ++n) {
    if (!is_letter(text[n]) && text[n] != '.') return 0;
  }
  return n;
}

int fcmn_mixed_class(const char* word) {
  bool digits = false;
  bool letters = false;
  for (const char* p = word; *p != '\0' && !fcmn_is_space(*p); ++p) {
    if (is_digit(*p)) {
      digits = true;
    } else if (is_letter(*p)) {
      letters = true;
    } else {
      return -2;
    }
  }
  if (!digits) return 0;
  if (!letters) return 1;
  return std::strlen(word) <= 10 ? 2 : 0;
}

int fcmn_alnum_len(const char* word, const char* extra, int n) {
  int digits = 0;
  int letters = 0;
  int extras = 0;
  int len = 0;
  for (; word[len] != '\0'; ++len) {
    const char c = word[len];
    if (is_digit(c)) {
      ++digits;
    } else if (is_letter(c)) {
      ++letters;
    } else if (extra != nullptr && std::strchr(extra, c) != nullptr) {
      ++extras;
    } else {
      return 0;
    }
  }
  // An extra character can stand in for the missing letter, so "12-" passes with one "-" allowed,
  // while "12--B" fails on two.
  if (digits == 0 || letters + extras == 0 || extras > n) return 0;
  return len;
}

int fcmn_word_class(const char* word) {
  int letters = 0;
  int digits = 0;
  bool fraction = false;
  int len = 0;
  for (; word[len] != '\0'; ++len) {
    const char c = word[len];
    if (is_letter(c)) {
      ++letters;
    } else if (is_digit(c)) {
      ++digits;
    } else if (c == '/' && !fraction && digits > 0 && letters == 0 && is_digit(word[len + 1])) {
      // Once set, the flag sends a second slash to OTHER, as in 1/2/3. The look-ahead reads at
      // worst the closing NUL, which is no digit, so "1/" is OTHER too.
      fraction = true;
    } else {
      return FCMN_SHAPE_OTHER;
    }
  }
  const int mixed = len <= 10 ? FCMN_SHAPE_MIXED : FCMN_SHAPE_LETTERS;
  // The empty word has 0 letters and length 0 and must leave here; testing the digits first would
  // make it DIGITS.
  if (letters == len) return FCMN_SHAPE_LETTERS;
  if (digits == len) return FCMN_SHAPE_DIGITS;
  if (fraction && letters == 0) return FCMN_SHAPE_FRACTION;
  if (fraction && letters == 1 && is_letter(word[len - 1])) return FCMN_SHAPE_FRACTION;
  // Two letters in all, both at the end and with no slash, mean that everything before them is
  // digits, at least one, as fcmn_ordinal_ending requires. 21TH fails the comparison with ST and
  // goes on to the tests below.
  if (!fraction && letters == 2 && len >= 3 && is_letter(word[len - 2]) && is_letter(word[len - 1])) {
    if (std::strcmp(word + len - 2, fcmn_ordinal_ending(word, len - 2)) == 0) return FCMN_SHAPE_ORDINAL;
  }
  if (letters >= 3) return mixed;
  if (is_digit(word[0])) {
    int i = 0;
    while (is_digit(word[i])) ++i;
    while (is_letter(word[i])) ++i;
    // The two scans reach the end only if nothing follows the letters: 12AB stops at 4 of 4, 4A5
    // at 2 of 3. A fraction stops at its slash, so 1/2AB ends as MIXED.
    if (i == len) return FCMN_SHAPE_NUMBER_LETTERS;
  }
  return mixed;
}

/*
 * Rates pairs of upper-case words by direct letter tests, by a short table of known pairs and by
 * their Double Metaphone codes. fcmn_word_score runs its tests in a fixed order, where the first
 * that succeeds decides and similarity is the fallback. fcmn_closer likewise asks
 * fcmn_same_length_score before similarity, and fcmn_near_word leaves its one differing position
 * to fcmn_sound_alike. The functions work only on the caller's texts, the constant table and local
 * buffers, so the calls can come in any order.
 */
#include "common/word_compare.h"

#include <cstdint>
#include <cstring>

#include "common/meta_key.h"
#include "common/metaphone.h"
#include "common/similarity.h"
#include "common/word_shape.h"

int fcmn_abbrev_of(const char* short_word, const char* long_word) {
  if (short_word[0] == '\0') return 1;
  const char* s = short_word + 1;
  const char* l;
  if (short_word[0] == long_word[0]) {
    l = long_word + 1;
  } else if (short_word[0] == 'X' && std::strncmp(long_word, "CROSS", 5) == 0) {
    l = long_word + 5;
  } else {
    return 0;
  }
  // Each letter takes its earliest place in what is left of the long word, which leaves the most
  // room for the letters after it, so no other choice need be tried. XING against CROSSING looks
  // for I, N and G in ING.
  for (; *s != '\0'; ++s) {
    l = std::strchr(l, *s);
    if (l == nullptr) return 0;
    // Stepping past the hit makes a repeated letter need a second occurrence. *s is not NUL here,
    // so a hit is never the terminator and l stays inside the text.
    ++l;
  }
  return 1;
}

int fcmn_word_equiv(const char* a, const char* b, int mode) {
  const int kind = mode != FCMN_EQUIV_STREET ? FCMN_EQUIV_CITY : FCMN_EQUIV_STREET;
  for (const fcmn_equiv_row& row : fcmn_equiv_table) {
    if (row.mode != kind) continue;
    if ((std::strcmp(a, row.short_form) == 0 && std::strcmp(b, row.long_form) == 0) ||
        (std::strcmp(a, row.long_form) == 0 && std::strcmp(b, row.short_form) == 0)) {
      return 1;
    }
  }
  return 0;
}

int fcmn_sound_alike(char a, char b, int word_length) {
  if (fcmn_is_vowel(a) && fcmn_is_vowel(b)) return 1;
  if (word_length <= 2) return 0;
  const auto pair = [a, b](char x, char y) { return (a == x && b == y) || (a == y && b == x); };
  return pair('T', 'D') || pair('S', 'Z') ? 1 : 0;
}

int fcmn_near_word(const char* word1, int length1, const char* word2, int length2) {
  if (length1 < 0 || length2 < 0) return 0;
  if (length1 == length2) {
    int differing = -1;
    for (int i = 0; i < length1; ++i) {
      if (word1[i] == word2[i]) continue;
      // A second differing position ends the test, even when both pairs of letters sound alike:
      // MAIN and MEAN give 0.
      if (differing >= 0) return 0;
      differing = i;
    }
    return differing >= 0 && fcmn_sound_alike(word1[differing], word2[differing], length1) ? 90 : 0;
  }
  const char* shorter = length1 < length2 ? word1 : word2;
  const char* longer = length1 < length2 ? word2 : word1;
  const int n = length1 < length2 ? length1 : length2;
  if ((length1 < length2 ? length2 - length1 : length1 - length2) != 1) return 0;
  if (std::strncmp(shorter, longer, n) != 0) return 0;
  const char extra = longer[n];
  // An empty shorter word has no letter before the extra one; n > 0 keeps longer[n - 1] from
  // reading in front of the text.
  return extra == 'S' || fcmn_is_vowel(extra) || (n > 0 && extra == longer[n - 1]) ? 90 : 0;
}

int fcmn_one_slip(const char* word1, const char* word2) {
  const std::size_t len1 = std::strlen(word1);
  const std::size_t len2 = std::strlen(word2);
  const char* shorter = len1 <= len2 ? word1 : word2;
  const char* longer = len1 <= len2 ? word2 : word1;
  const std::size_t n = len1 <= len2 ? len1 : len2;
  std::size_t i = 0;
  while (i < n && shorter[i] == longer[i]) ++i;
  if (len1 == len2) {
    if (i == n) return 0;
    // One letter replaced: the rest equal; two swapped: the pair crossed, the rest equal.
    if (std::strcmp(shorter + i + 1, longer + i + 1) == 0) return 1;
    // For CEADR and CEDAR i is 2: A and D are crossed and the rest, R, is equal. i + 1 < n keeps
    // the pair inside both words.
    return i + 1 < n && shorter[i] == longer[i + 1] && shorter[i + 1] == longer[i] &&
                   std::strcmp(shorter + i + 2, longer + i + 2) == 0
               ? 1
               : 0;
  }
  // One letter more in the longer word, at the first difference.
  return n + 1 == (len1 <= len2 ? len2 : len1) && std::strcmp(shorter + i, longer + i + 1) == 0 ? 1 : 0;
}

int fcmn_word_score(const char* word1, const char* word2) {
  if (std::strcmp(word1, word2) == 0) return 100;
  const int len1 = static_cast<int>(std::strlen(word1));
  const int len2 = static_cast<int>(std::strlen(word2));
  const char* shorter = len1 <= len2 ? word1 : word2;
  const char* longer = len1 <= len2 ? word2 : word1;
  // This test precedes the near one, so AVE and AVES give 70, not 90. With a shorter word of two
  // letters it is skipped, and AB and ABS reach 90 below.
  if ((len1 <= len2 ? len1 : len2) >= 3 && fcmn_abbrev_of(shorter, longer)) return 70;
  if (len1 >= 2 && len2 >= 2 && fcmn_near_word(word1, len1, word2, len2) == 90) return 90;
  return similarity(word1, word2);
}

int fcmn_same_length_score(const char* word1, const char* word2) {
  const std::size_t len = std::strlen(word1);
  if (len != std::strlen(word2)) return 0;
  int score = 100;
  for (std::size_t i = 0; i < len; ++i) {
    if (word1[i] == word2[i]) continue;
    score -= fcmn_is_vowel(word1[i]) && fcmn_is_vowel(word2[i]) ? 5 : 10;
  }
  return score;
}

int fcmn_closer(const char* word, const char* candidate1, const char* candidate2) {
  const int same1 = fcmn_same_length_score(word, candidate1);
  const int same2 = fcmn_same_length_score(word, candidate2);
  // A clear same-length score settles the choice without similarity. For MAIN, MEIN has 95 and
  // MOON 90, so MEIN wins; two scores of 90 decide nothing and go on to similarity.
  if ((same1 >= 90 || same2 >= 90) && same1 != same2) return same1 > same2 ? 1 : 2;
  const int sim1 = similarity(word, candidate1);
  const int sim2 = similarity(word, candidate2);
  if ((sim1 < 70 && sim2 < 70) || sim1 == sim2) return 0;
  return sim1 > sim2 ? 1 : 2;
}

int fcmn_meta_match(const char* word1, const char* word2) {
  char primary1[META_CODE_SIZE], alternate1[META_CODE_SIZE];
  char primary2[META_CODE_SIZE], alternate2[META_CODE_SIZE];
  const bool has_alternate1 = double_metaphone(word1, primary1, alternate1) != 0;
  const bool has_alternate2 = double_metaphone(word2, primary2, alternate2) != 0;
  if (std::strcmp(primary1, primary2) == 0) return 100;
  // Alternates count only when both words have one, and are compared only with each other, never
  // with the other word's primary code.
  return has_alternate1 && has_alternate2 && std::strcmp(alternate1, alternate2) == 0 ? 100 : 0;
}

int fcmn_meta_score(const char* word1, const char* word2) {
  char primary1[META_CODE_SIZE], alternate1[META_CODE_SIZE];
  char primary2[META_CODE_SIZE], alternate2[META_CODE_SIZE];
  double_metaphone(word1, primary1, alternate1);
  double_metaphone(word2, primary2, alternate2);
  // Adding both directions makes the result the same whichever word comes first.
  return (similarity(primary1, primary2) + similarity(primary2, primary1)) / 2;
}

int fcmn_number_score(const char* word1, const char* word2) {
  uint32_t key1a = 0, key2a = 0, key1b = 0, key2b = 0;
  meta_word_key(word1, &key1a, &key2a);
  meta_word_key(word2, &key1b, &key2b);
  // Two alternate keys of 0 are no agreement; without that test they would let words with
  // different primary keys through.
  if (key1a == key1b || (key2a == key2b && key2a != 0)) return similarity(word1, word2);
  return 0;
}

/*
 * Turns a word into a 16-bit index key. fcmn_word_key first chooses by mode and word shape: letter
 * words go to fcmn_sound_key, numbers become zero or negative keys, and a few shapes have fixed
 * keys. fcmn_sound_key trims the ending, skips a silent first letter and packs up to five sound
 * classes as octal digits, falling back to the first two letters when no consonant is found.
 */
#include "common/word_key.h"

#include <cstring>

#include "common/word_shape.h"

namespace {

constexpr int kSoundKeyMaxWord = 256;
constexpr int kMaxClasses = 5;
constexpr int kNumberModulus = 32767;

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
int alphabet_position(char c) { return c - 'A' + 1; }

// Drops trailing S letters, keeping at least one character.
int drop_trailing_s(const char* word, int len) {
  while (len > 1 && word[len - 1] == 'S') --len;
  return len;
}

}  // namespace

int fcmn_sound_key(const char* word) {
  int len = static_cast<int>(strnlen(word, kSoundKeyMaxWord));
  if (len >= kSoundKeyMaxWord) return 0;
  len = drop_trailing_s(word, len);
  // MISSES is cut to MISSE, then to MIS, then to MI. The length test leaves at least one character
  // for the second cut.
  if (len > 2 && fcmn_is_vowel(word[len - 1]) && word[len - 2] == 'S') len = drop_trailing_s(word, len - 2);

  static constexpr const char* kSilentFirst[] = {"WR", "PS", "GN", "KN", "PN"};
  int start = 0;
  for (const char* pair : kSilentFirst) {
    // The comparison reads the uncut text, so len >= 2 matters: PS has already been cut to P, and
    // skipping its first letter would leave nothing.
    if (len >= 2 && std::strncmp(word, pair, 2) == 0) start = 1;
  }

  int classes[kMaxClasses] = {};
  int count = 0;
  char last_letter = '\0';
  for (int i = start; i < len && count < kMaxClasses; ++i) {
    const char c = word[i];
    if (!is_letter(c)) continue;
    const int sound = fcmn_sound_class_table[c - 'A'].sound;
    if (sound == 0) {
      if (count == 0) {
        classes[count++] = 0;
        last_letter = c;
      }
      // A later vowel leaves last_letter alone, so the second M of MAM still counts as a repeat.
      continue;
    }
    // S and C are both class 2 and merge in SCOTT, while M and N share class 6 but are different
    // letters and both stay.
    if (count > 0 && classes[count - 1] == sound && (sound == 2 || c == last_letter)) continue;
    classes[count++] = sound;
    last_letter = c;
  }
  // A lone class 0 would give every vowel-only word the key 0, so such words go on to their
  // letters. ABLE has classes 0, 1, 6: 512 + 384 = 896.
  if (count > 1 || (count == 1 && classes[0] != 0)) {
    return classes[0] * 4096 + classes[1] * 512 + classes[2] * 64 + classes[3] * 8 + classes[4];
  }
  if (len == 0 || !is_letter(word[0])) return 0;
  const int first = alphabet_position(word[0]) * 27;
  if (len == 1) return first;
  return is_letter(word[1]) ? first + alphabet_position(word[1]) : 0;
}

int16_t fcmn_word_key(const char* word, int mode) {
  if (mode == FCMN_KEY_BY_SHAPE) {
    switch (fcmn_word_class(word)) {
      case FCMN_SHAPE_DIGITS:
      case FCMN_SHAPE_ORDINAL:
      case FCMN_SHAPE_NUMBER_LETTERS:
        break;  // keyed as a number
      case FCMN_SHAPE_MIXED:
        return 32767;
      case FCMN_SHAPE_FRACTION:
        return 32766;
      case FCMN_SHAPE_OTHER:
        return 0;
      default:
        return static_cast<int16_t>(fcmn_sound_key(word));
    }
  } else if (mode != FCMN_KEY_AS_NUMBER) {
    return static_cast<int16_t>(mode);
  }
  // The number's value modulo 32767, kept exact for any count of digits.
  int n = 0;
  // Reducing at each digit keeps n below 32767, so the product cannot overflow an int and the
  // negated result fits 16 bits. 32768 becomes 1 and gives -1, the same key as 1ST.
  for (const char* p = word; *p >= '0' && *p <= '9'; ++p) n = (n * 10 + (*p - '0')) % kNumberModulus;
  return static_cast<int16_t>(-n);
}

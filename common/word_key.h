// The 16-bit word keys that index street and firm names in the reference
// database, and the sound key of letter words.
//
// No function keeps state; any thread may call them.
#pragma once

#include <cstdint>

// One row of the sound-key letter classes (sound_class_table.cc).
struct fcmn_sound_class_row {
  char letter;  // A to Z
  int sound;    // its class: 1 to 7 for consonants, 0 for vowels, Y, H and W
};
extern const fcmn_sound_class_row fcmn_sound_class_table[26];

// The 15-bit sound key of a word (0 to 32767):
//   1. a word of 256 characters or more gives 0;
//   2. trailing S letters are dropped (one character always stays); then,
//      when more than 2 characters remain and they end in S and a vowel,
//      those two and again any trailing S letters are dropped;
//   3. a word beginning WR, PS, GN, KN or PN is read from its second letter;
//   4. the letters A to Z give up to five classes: a vowel, Y, H or W gives
//      class 0 only as the first entry; a consonant is added unless the last
//      entry has its class and that class is 2 or came from the same letter;
//   5. entries other than one single 0 give e1*4096 + e2*512 + e3*64 + e4*8
//      + e5 (missing entries count 0);
//   6. otherwise the letters of the word's first two characters (after step
//      2) give position*27 + position (A 1 ... Z 26); a single letter gives
//      position*27; a first or second character that is not a letter gives 0.
// Examples: ABLE 896, BOB 4096, HOUSE 231 (HOU), AEIOU 32, I 243, OA 406.
int fcmn_sound_key(const char* word);

// Modes of fcmn_word_key.
enum fcmn_word_key_mode : int {
  FCMN_KEY_BY_SHAPE = 0,   // keyed by the word's shape class
  FCMN_KEY_AS_NUMBER = 1,  // keyed as a number
  // Any other mode is itself the key.
};

// The word key:
//   - FCMN_KEY_AS_NUMBER: -(n mod 32767) for the decimal number n at the
//     start of the word (0 when it begins with no digit): 123 gives -123,
//     1ST -1;
//   - FCMN_KEY_BY_SHAPE, by fcmn_word_class: digits, ordinals and digits
//     followed by letters as a number; other mixed words 32767; fractions
//     32766; words with other characters 0; letter words fcmn_sound_key;
//   - any other mode: the mode itself, as a 16-bit value.
int16_t fcmn_word_key(const char* word, int mode);

// The 32-bit phonetic keys of words.
//
// Every city, street, highrise and urbanization name row of the reference
// data carries two keys made by meta_word_key from its name; the engine
// makes the same keys from input words to select candidate rows, so these
// functions must give the stored keys bit for bit.
//
// All work is on the caller's stack; any thread may call them.
#pragma once

#include <cstdint>

// Packs a Double Metaphone code into a key. First, while the code is longer
// than one character and ends in S, the S is removed (in place). Then each
// of its first eight characters gives one hexadecimal digit of the key, from
// the top: the code letters by the table of meta_digit_table.cc, the digit 0
// (the TH sound) E, a blank F; digits not written stay 0. Returns the key,
// or 0 when one of those eight characters is none of these (the entry
// "FATAL: meta_encode(KEY TEXT SO FAR)" is then logged with the code as its
// detail, and the caller goes on).
uint32_t meta_encode(char* code);

// One row of the table of code letters and their key digits.
struct meta_digit_row {
  char letter;  // code letter
  int digit;    // its hexadecimal digit in a key
};
extern const meta_digit_row meta_digit_table[13];

// The two keys of a word:
//   - a word holding a blank is keyed without its white space (MAIN ST as
//     MAINST);
//   - a word beginning with a digit is keyed by the value v of its leading
//     digits (saturating at 2147483647): key1 = 0xFFFFFF for v = 0,
//     v mod 0xFFFFFF for v >= 0xFFFFFF, else v; key2 = 0; returns 0;
//   - a word beginning with neither digit nor letter is keyed by the value
//     of all its digits (at most 63) in the same way, except that a word
//     without digits, or whose value reduces to 0, is coded as below;
//   - any other word: key1 is meta_encode of its primary Double Metaphone
//     code, key2 that of its alternate code when it has one, else 0; returns
//     double_metaphone's result.
// A null word keys as 0 and 0.
int meta_word_key(const char* word, uint32_t* key1, uint32_t* key2);

// Comparison scores of address words: whether two words are the same word
// (equal, an abbreviation, a near spelling, a sound-alike, similar).
//
// Words are NUL-terminated upper-case texts. No function keeps state; any
// thread may call them.
#pragma once

// 1 when `short_word` abbreviates `long_word`: the first letters are equal
// (or the short word begins with X and the long one with CROSS, as XING for
// CROSSING, and the comparison goes on after the X and the CROSS) and every
// further letter of the short word occurs in the long word in the same
// order. An empty short word gives 1.
int fcmn_abbrev_of(const char* short_word, const char* long_word);

// Modes of fcmn_word_equiv.
enum fcmn_equiv_mode : int {
  FCMN_EQUIV_STREET = 0,  // street words
  FCMN_EQUIV_CITY = 1,    // city words (Puerto Rico)
};

// One row of the table of known word pairs (word_equiv_table.cc).
struct fcmn_equiv_row {
  int mode;           // fcmn_equiv_mode
  const char* short_form;
  const char* long_form;
};
extern const fcmn_equiv_row fcmn_equiv_table[8];

// 1 when `a` and `b` are the two members of a known pair of the mode, in
// either order; else 0. Any mode other than 0 is the city mode (callers pass
// the Puerto Rico flag).
int fcmn_word_equiv(const char* a, const char* b, int mode);

// 1 when both letters are vowels (A E I O U Y), or, for words longer than 2,
// the pair is T and D or S and Z in either order; else 0.
int fcmn_sound_alike(char a, char b, int word_length);

// 90 when two words are near: of equal length, differing in exactly one
// position whose letters are fcmn_sound_alike; or of lengths differing by
// one, the longer being the shorter followed by S, a vowel, or the letter
// before it. Else 0. The lengths are those of the words.
int fcmn_near_word(const char* word1, int length1, const char* word2, int length2);

// 1 when the words are one typing slip apart: one letter inserted, left
// out or replaced, or two adjacent letters swapped (CEADR for CEDAR, WISON
// for WILSON); 0 when they are equal or further apart.
int fcmn_one_slip(const char* word1, const char* word2);

// 100 for equal words; 70 when the shorter has at least 3 characters and
// abbreviates the longer; 90 when both have at least 2 characters and are
// near (fcmn_near_word); otherwise similarity(word1, word2).
int fcmn_word_score(const char* word1, const char* word2);

// 0 for words of different lengths; else 100 minus 5 for each position
// where they differ and both letters are vowels, minus 10 for each other
// differing position (it can fall below 0).
int fcmn_same_length_score(const char* word1, const char* word2);

// Which candidate is closer to the word: 1 or 2, 0 for no decision. When
// either fcmn_same_length_score is 90 or more and they differ, the higher
// wins; otherwise the higher similarity wins, unless both are below 70 or
// they are equal.
int fcmn_closer(const char* word, const char* candidate1, const char* candidate2);

// 100 when the Double Metaphone primary codes of the words are equal, or
// both words have alternate codes and those are equal; else 0.
int fcmn_meta_match(const char* word1, const char* word2);

// The mean, rounded down, of the similarity of the primary codes of the two
// words taken each way.
int fcmn_meta_score(const char* word1, const char* word2);

// similarity(word1, word2) when the meta_word_key keys of the two words are
// equal, or both alternate keys are equal and not 0; else 0.
int fcmn_number_score(const char* word1, const char* word2);

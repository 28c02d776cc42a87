// Shape tests of address words: vowels, digits, letters and the word shape
// classes that decide how a word is keyed.
//
// Letters and digits are those of ASCII; address words reach these helpers
// in upper case. No function keeps state; any thread may call them.
#pragma once

// Word shape classes of fcmn_word_class.
enum fcmn_shape : int {
  FCMN_SHAPE_LETTERS = 0,   // letters only, or a mixed word longer than 10 characters
  FCMN_SHAPE_DIGITS = 1,    // digits only
  FCMN_SHAPE_MIXED = 2,     // another mixed word of at most 10 characters
  FCMN_SHAPE_ORDINAL = 3,   // a number with its ordinal ending: 1ST, 22ND, 11TH
  FCMN_SHAPE_FRACTION = 4,  // a number with a fraction: 1/2, 31/2, 1/2A
  FCMN_SHAPE_NUMBER_LETTERS = 5,  // digits followed by letters: 123A, 21TH
  FCMN_SHAPE_OTHER = 254,   // a character other than a letter, a digit or one fraction mark
};

// 1 for A, E, I, O, U and Y; else 0.
int fcmn_is_vowel(char c);

// The text's length when it is made only of digits and "."; else 0
// (0 for an empty text).
int fcmn_is_numeric(const char* text);

// The text's length when it is made only of letters and "."; else 0
// (0 for an empty text).
int fcmn_is_alpha(const char* text);

// Scans the word up to its first white space: -2 when a character there is
// neither letter nor digit; else 0 without digits, 1 without letters, and
// with both 2 when the whole text has at most 10 characters, 0 when longer.
int fcmn_mixed_class(const char* word);

// The word's length when it holds at least one digit and at least one
// letter or character of `extra`, and besides letters and digits holds only
// characters of `extra`, at most `n` of them; else 0.
int fcmn_alnum_len(const char* word, const char* extra, int n);

// The ordinal ending of the number written by digits[0..count) (count >=
// 1): TH when its last two digits are 4 to 20, otherwise by the last digit
// ST (1), ND (2), RD (3) or TH, so 21 takes ST and 111 TH.
const char* fcmn_ordinal_ending(const char* digits, int count);

// The shape class of a word (fcmn_shape). A "/" is a fraction mark when it
// comes once, after at least one digit, before any letter and before a
// digit; any other character than a letter or digit gives FCMN_SHAPE_OTHER.
// Then, in order: letters only 0 (also the empty word); digits only 1; a
// fraction without letters 4; a fraction with one letter that ends the word
// 4; two letters ending a number of at least one digit that are its ordinal
// ending 3; three or more letters 2 (at most 10 characters) or 0; digits
// followed only by letters 5; any other word 2 (at most 10 characters) or 0.
// Examples: 12 1, MAIN 0, 21ST 3, 21TH 5, 1/2 4, 123A 5, A12 2, 12-B 254.
int fcmn_word_class(const char* word);

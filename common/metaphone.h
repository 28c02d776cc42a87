// Double Metaphone codes of a word.
//
// The codes follow the published Double Metaphone algorithm (Lawrence
// Philips, 2000): the same letter cases, tests and order, and the code
// letters A F H J K L M N P R S T X and 0 (the TH sound). This system departs
// from that algorithm in six points, and only in these:
//   1. The word is normalised by fcmn_squeeze_upper and not padded with
//      blanks, so tests for a blank after the word ("VAN ", "IER ", the blank
//      after CH...) match only a real blank inside it: a final CH after A, O,
//      U or E codes X with alternate K (LOCH: LX, LK), a final GIER codes J
//      with alternate K, and JOSE codes JS, HS.
//   2. Only the letters A to Z are coded; every other byte is skipped.
//   3. No four-letter limit: the codes run to the end of the word.
//   4. Where the algorithm adds a blank alternate (J as the last letter, the
//      Spanish LL of ILLO, ILLA, ALLE), the alternate code gets a blank.
//   5. A single L between O and N (LINCOLN) adds LN to the primary code and
//      N to the alternate, and also consumes the N.
//   6. An H that is coded (first or after a vowel, and before a vowel) goes
//      to the primary code only, and the word counts as having an alternate.
// The keys stored with the reference data are made from these codes, so
// every point above must stay exactly as it is.
//
// All work is on the caller's stack; nothing is shared, so any thread may
// call these functions.
#pragma once

#include <initializer_list>
#include <string_view>

// Longest word coded; a longer one is cut to this length.
constexpr int META_WORD_MAX = 263;
// The coding buffer: the word and NUL bytes to its end.
constexpr int META_BUFFER_SIZE = META_WORD_MAX + 1;
// Code buffers: 63 code letters and a NUL. A longer code is cut after its
// 63rd letter; keys read only its first letters, so they do not change.
constexpr int META_CODE_SIZE = 64;

// The coding state of one word.
struct meta_state {
  char word[META_BUFFER_SIZE];  // the normalised word, NUL bytes after it
  int length;                   // its length
  int slavo_germanic;           // meta_slavo_germanic's answer; -1 until asked
};

// Writes the primary and alternate Double Metaphone codes of `word` (at most
// 263 characters are read). Both codes are always written: both empty for a
// word without letters, and the alternate equal to the primary when the
// result is 0. Returns non-zero when a rule gave the alternate code a
// spelling of its own.
unsigned char double_metaphone(const char* word, char (&primary)[META_CODE_SIZE],
                               char (&alternate)[META_CODE_SIZE]);

// 1 when the state's word contains W, K, "CZ" or "WITZ" (a Slavic or
// Germanic word); else 0. Computed once per word and kept in the state.
int meta_slavo_germanic(meta_state& state);

// 1 when the `length` characters of the state's word at `position` equal one
// of `alternatives`; 0 for a negative position or a text that runs past the
// word (the NUL bytes after the word match no alternative).
int meta_string_at(const meta_state& state, int position, int length,
                   std::initializer_list<std::string_view> alternatives);

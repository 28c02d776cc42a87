// Phonetic word similarity and the fuzzy score of two name texts, by which
// duplicate detection compares firm names and names it could not parse.
//
// The score pairs the words of the two texts with the steps of
// common/word_pairing.h under the rules of duplicate detection: sound-alike
// words by their Double Metaphone codes, a fixed list of noise words, and
// the reverse pass's two-word forms from the third word on.
//
// Thread-safety: no state; any thread may call these functions.
#pragma once

#include <string>
#include <string_view>

#include "common/metaphone.h"

// The Double Metaphone codes of one word, computed once and kept by the
// caller (a record keeps those of its names).
struct phonetic_codes {
  std::string primary;
  std::string alternate;  // equal to primary when the word has no alternate of its own
  bool has_alternate = false;

  explicit phonetic_codes(const char* word);
};

// 0 to 100: 100 when the primary codes are equal, or both words have
// alternate codes and those are equal; else the similarity of the primary
// codes, or, when both have alternates, the larger of that and the
// similarity of the alternates.
int word_similarity(const char* word1, const char* word2);
int word_similarity(const phonetic_codes& codes1, const phonetic_codes& codes2);

// 80 when `word` is a noise word of name comparison (LA, LOS, LAS, LIMITED,
// LLC, LTD, DE, DEL, SO, ST, SAN, EL, JR, NO, THE, COMPANY, CO, CORP, &,
// AND, INC), else 0.
int fuzzy_noise_word(const char* word);

// The fuzzy score of two name texts (upper case, not null), 0 to 105:
//   - 105 for equal texts;
//   - 0 when either text has no word (there is nothing to pair);
//   - else the word pairing score (each text's first 21 words; the words
//     of both texts are always held whole), less 5 for a noise word that
//     only the second text carries, and moved toward the phonetic
//     similarity of the whole texts when that is 85 or more and higher:
//     half-way when the pairing score is above 60, else all the way.
int fuzzy_name_score(const char* text_a, const char* text_b);

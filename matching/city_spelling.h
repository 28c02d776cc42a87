// Spelling variants of city names: the second try of the lookup of a city
// text by name, for abbreviations that USPS city names spell out.
//
// No function keeps state; any thread may call them.
#pragma once

#include <cstddef>

// Kinds of rows of the variant table, tried in table order; the first row
// that applies gives the variant.
enum city_variant_rule : int {
  CITY_VARIANT_TEXT,             // the whole text equals `text` (in `state` when it is not empty)
  CITY_VARIANT_SUFFIX_WORD,      // the text is a standard street suffix: its full word
  CITY_VARIANT_THREE_LETTER_Y,   // three letters ending in Y: a LIKE pattern, first letter + "_Y"
  CITY_VARIANT_WORD_OR_PREFIX,   // replace_word_or_prefix of `text` by `variant`
};

// One row of the variant table (city_spelling_table.cc).
struct city_variant_row {
  city_variant_rule rule;
  const char* state;    // state code, or "" for every state
  const char* text;     // the text or word looked for; "" for the rules without one
  const char* variant;  // what replaces it; "" for the rules that compute it
};
constexpr int CITY_VARIANT_ROWS = 31;
extern const city_variant_row city_variant_table[CITY_VARIANT_ROWS];

// Writes into out (size bytes) the variant of the city text in the state
// given by the first row of the table that applies. Returns 1 when a
// variant was written, 0 when no row applies or the variant does not fit
// (out is then empty).
int city_spelling_variant(const char* text, char* out, std::size_t size, const char* state_code);

// When `word` occurs in `text`: if one of the text's blank-separated words
// equals it, writes the words before it, the replacement and the words
// after it joined by single blanks; else, when the text begins with the
// word, the replacement followed by the rest of the text. Returns 1 when
// out (size bytes) received the replaced text, 0 when nothing was replaced
// or the result does not fit (out is then empty).
int replace_word_or_prefix(const char* text, const char* word, const char* replacement, char* out, std::size_t size);

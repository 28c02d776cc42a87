// Spelling variants of city names: the variant table's rules.
#include "matching/city_spelling.h"

#include <cstring>

#include "common/bounded_text.h"
#include "common/pub28_words.h"
#include "common/words.h"
#include "matching/record_text.h"

namespace {

// Room for the variant of any city text (names have at most 28 characters).
constexpr std::size_t kVariantSize = 256;

// Writes text into out; 1 when it fits whole, else 0 with out empty.
int write_whole(const char* text, char* out, std::size_t size) {
  if (size == 0) return 0;
  if (!copy_cut(out, size, text)) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

bool three_letters_ending_in_y(const char* text) {
  if (std::strlen(text) != 3 || text[2] != 'Y') return false;
  for (int i = 0; i < 3; ++i) {
    if (text[i] < 'A' || text[i] > 'Z') return false;
  }
  return true;
}

// The variant of one row for the text, or 0 when the row does not apply.
int apply_row(const city_variant_row& row, const char* text, const char* state_code, char* out, std::size_t size) {
  if (row.state[0] != '\0' && !same_text(row.state, state_code)) return 0;
  switch (row.rule) {
    case CITY_VARIANT_TEXT:
      return same_text(text, row.text) ? write_whole(row.variant, out, size) : 0;
    case CITY_VARIANT_SUFFIX_WORD: {
      const char* word = ams_suffix_word(text);
      return word != nullptr ? write_whole(word, out, size) : 0;
    }
    case CITY_VARIANT_THREE_LETTER_Y: {
      if (!three_letters_ending_in_y(text)) return 0;
      const char pattern[] = {text[0], '_', 'Y', '\0'};
      return write_whole(pattern, out, size);
    }
    case CITY_VARIANT_WORD_OR_PREFIX:
      return replace_word_or_prefix(text, row.text, row.variant, out, size);
  }
  return 0;
}

}  // namespace

int city_spelling_variant(const char* text, char* out, std::size_t size, const char* state_code) {
  if (size > 0) out[0] = '\0';
  if (text == nullptr || size == 0) return 0;
  if (state_code == nullptr) state_code = "";
  // Each row writes into a buffer of its own size, so that a small out
  // never lets a later row win over the row that applies.
  char variant[kVariantSize];
  for (const city_variant_row& row : city_variant_table) {
    if (apply_row(row, text, state_code, variant, sizeof variant) != 0) return write_whole(variant, out, size);
  }
  return 0;
}

int replace_word_or_prefix(const char* text, const char* word, const char* replacement, char* out, std::size_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  if (text == nullptr || word == nullptr || word[0] == '\0' || std::strstr(text, word) == nullptr) return 0;
  fcmn_word_list words;
  const int count = fcmn_words(text, words);
  for (int i = 0; i < count; ++i) {
    if (!same_text(words[i], word)) continue;
    bounded_text joined(out, size);
    for (int j = 0; j < count; ++j) {
      if (words[j][0] == '\0') continue;  // the empty word after trailing white space
      if (!joined.empty()) joined.push(' ');
      joined.append(j == i ? replacement : words[j]);
    }
    if (joined.truncated()) {
      out[0] = '\0';
      return 0;
    }
    return 1;
  }
  const std::size_t length = std::strlen(word);
  if (std::strncmp(text, word, length) != 0) return 0;
  bounded_text joined(out, size);
  joined.append(replacement);
  joined.append(text + length);
  if (joined.truncated()) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

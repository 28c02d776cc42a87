/*
 * Translates address words through the constant Publication 28 tables. The lookups get a row
 * number from xlate_lookup, where 0 means no row, and return pointers into the table rows, so
 * callers free nothing. ams_xlate turns written forms into standard ones, and the *_word functions
 * go on to full words. suffix_list scans the suffix variants against a whole text instead, and
 * city_prefix_word searches a table of its own.
 */
#include "common/pub28_words.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/thread_context.h"
#include "common/xlate.h"

namespace {

// One exact search of ams_xlate: the flag bit that asks for it, its table
// and the kind letter of its result.
struct xlate_step {
  int flag;
  pub28_table_id table;
  char kind;
  bool digit_index;
};

// Tried in this order, and the first hit wins: a word found in two of the requested tables gets
// the result of the earlier one.
constexpr xlate_step kExactSteps[] = {
    {XLATE_SUFFIX, PUB28_SUFFIX_VARIANTS, 'S', false},
    {XLATE_UNIT, PUB28_UNIT_VARIANTS, 'X', false},
    {XLATE_DIRECTIONAL, PUB28_DIRECTIONAL_VARIANTS, 'D', false},
    {XLATE_ORDINAL, PUB28_ORDINAL_WORDS, 'C', true},
};

// The number must be a real row, not 0. The length counts a trailing '*': BASEMENT gives BSMT* and
// 5.
const char* found(pub28_table_id table, int number, char kind, char* kind_out, int* length) {
  const char* value = xlate_row(table, number).value;
  *kind_out = kind;
  *length = static_cast<int>(std::strlen(value));
  return value;
}

const char* full_word(pub28_table_id table, const char* word) {
  const int number = xlate_lookup(table, word, false, false);
  return number == 0 ? nullptr : xlate_row(table, number).value;
}

// `at` is the first occurrence of the word. It is at the end when the rest of the text from there
// equals the word.
bool occurrence_fits(const char* text, const char* at, const char* word, int type) {
  const bool at_start = at == text;
  const bool at_end = std::strcmp(at, word) == 0;
  switch (type) {
    case SUFFIX_AT_START:
      return at_start;
    case SUFFIX_AT_END:
      return at_end;
    case SUFFIX_AT_START_OR_END:
      return at_start || at_end;
    default:
      return true;
  }
}

// Whether the text holds the word where `type` asks for it, at all: what
// every first occurrence that fits needs, so that most words of the table
// skip the search for their first occurrence.
bool could_fit(std::string_view text, std::string_view word, int type) {
  // Passing here is not enough: for ST at the end, the text "ST ST" passes, but its first
  // occurrence is at the start and occurrence_fits refuses it.
  switch (type) {
    case SUFFIX_AT_START:
      return text.starts_with(word);
    case SUFFIX_AT_END:
      return text.ends_with(word);
    case SUFFIX_AT_START_OR_END:
      return text.starts_with(word) || text.ends_with(word);
    default:
      return true;
  }
}

}  // namespace

const char* ams_xlate(const char* word, int flags, char* kind, int* length) {
  *kind = 0;
  *length = 0;
  if (word == nullptr) return nullptr;
  for (const xlate_step& step : kExactSteps) {
    if ((flags & step.flag) == 0) continue;
    const int number = xlate_lookup(step.table, word, false, step.digit_index);
    if (number != 0) return found(step.table, number, step.kind, kind, length);
  }
  // Sound-alike search comes after every exact one, so an exact unit or directional beats a
  // similar suffix. It needs both flag bits, hence the comparison with the whole mask, and is off
  // while the thread's puerto_rico is set.
  const int sound_flags = XLATE_SUFFIX | XLATE_SOUND_ALIKE;
  if ((flags & sound_flags) == sound_flags && thread_common_context().puerto_rico == 0) {
    const int number = xlate_lookup(PUB28_SUFFIX_VARIANTS, word, true, false);
    if (number != 0) return found(PUB28_SUFFIX_VARIANTS, number, 'S', kind, length);
  }
  return nullptr;
}

const char* ams_suffix_word(const char* suffix) { return full_word(PUB28_SUFFIX_WORDS, suffix); }

const char* unit_word(const char* designator) { return full_word(PUB28_UNIT_WORDS, designator); }

const char* ams_directional_word(const char* directional) {
  return full_word(PUB28_DIRECTIONAL_WORDS, directional);
}

int suffix_attr(const char* suffix) {
  const int number = xlate_lookup(PUB28_SUFFIX_WORDS, suffix, false, false);
  return number == 0 ? 0 : xlate_row(PUB28_SUFFIX_WORDS, number).attr;
}

char* suffix_list(char* out, std::size_t out_size, const char* text, int* count, int type) {
  *count = 0;
  // Without a single byte there is no room even for the terminator.
  if (out_size == 0) return out;
  out[0] = '\0';
  if (text == nullptr) return out;
  std::size_t used = 0;
  const std::string_view whole(text);
  for (const XLATE_WORD& row : suffix_variants) {
    if (!could_fit(whole, row.word, type)) continue;
    const char* at = std::strstr(text, row.word);
    if (at == nullptr || !occurrence_fits(text, at, row.word, type)) continue;
    const char* full = ams_suffix_word(row.value);
    // The text must hold the full word where the variant was found: a row AV with standard AVE is
    // listed for LAKE AVENUE but not for LAKE AVE.
    if (full != nullptr && std::strncmp(at, full, std::strlen(full)) != 0) continue;
    const int written = std::snprintf(out + used, out_size - used, "%s\t%s\r\n", row.word, row.value);
    // A length equal to the room left is refused too, as the terminator needs a byte. This keeps
    // used below out_size, so the subtraction can't wrap.
    if (written < 0 || static_cast<std::size_t>(written) >= out_size - used) {
      out[used] = '\0';  // the line did not fit whole
      break;
    }
    used += static_cast<std::size_t>(written);
    ++*count;
  }
  return out;
}

int city_prefix_word(const char* word, int mode) {
  if (word == nullptr) return 0;
  // Any mode other than CITY_PREFIX_ENGLISH searches the Spanish rows.
  const int wanted = mode == CITY_PREFIX_ENGLISH ? CITY_PREFIX_ENGLISH : CITY_PREFIX_SPANISH;
  for (const city_prefix_row& row : city_prefix_table) {
    if (row.mode == wanted && std::strcmp(row.word, word) == 0) return 1;
  }
  return 0;
}

// Standard forms and full words of address words by Publication 28: the
// translations behind the engine's exports AMSXlate, AMSuffixWord and
// AMSDirectionalWord, the suffix search of street names, and the words
// that begin city names.
//
// Any thread may call these functions. ams_xlate reads the calling
// thread's Puerto Rico flag (common/thread_context.h). Returned texts are
// constant table text; they are never freed.
#pragma once

#include <cstddef>

// Flag bits of ams_xlate: which tables to search.
enum xlate_flags : int {
  XLATE_SOUND_ALIKE = 1,   // with XLATE_SUFFIX: a misspelt suffix by sound
  XLATE_SUFFIX = 2,        // street suffixes, kind 'S'
  XLATE_UNIT = 4,          // secondary unit designators, kind 'X'
  XLATE_DIRECTIONAL = 8,   // directionals, kind 'D'
  XLATE_ORDINAL = 16,      // ordinal numbers, kind 'C'
  XLATE_ALL = 0x1f,
};

// The standard form of `word`, from the first of these that knows it:
//   1. XLATE_SUFFIX: the suffix variants, exactly (kind 'S');
//   2. XLATE_UNIT: the unit designators, exactly (kind 'X'; a standard
//      form ending in '*' takes no secondary number);
//   3. XLATE_DIRECTIONAL: the directionals, exactly (kind 'D');
//   4. XLATE_ORDINAL: the ordinals, exactly (kind 'C': 3RD gives THIRD and
//      THIRD gives 3RD);
//   5. XLATE_SUFFIX with XLATE_SOUND_ALIKE, while the calling thread's
//      address is not a Puerto Rico one: the suffix variants by sound
//      (xlate_lookup), kind 'S'.
// Returns the standard form with *kind its kind letter and *length its
// length; else nullptr with *kind 0 and *length 0. A null word is not found.
const char* ams_xlate(const char* word, int flags, char* kind, int* length);

// The full word of a standard suffix (AVE gives AVENUE), or nullptr.
const char* ams_suffix_word(const char* suffix);

// The full word of a standard unit designator (BLD gives BUILDING), or
// nullptr.
const char* unit_word(const char* designator);

// The full word of a standard directional (SO gives SOUTH), or nullptr.
const char* ams_directional_word(const char* directional);

// The attribute byte of a standard suffix: 0 for every suffix.
int suffix_attr(const char* suffix);

// Where suffix_list looks for suffix words in a text.
enum suffix_list_type : int {
  SUFFIX_ANYWHERE = 0,  // any type other than 1 to 3 too
  SUFFIX_AT_START = 1,
  SUFFIX_AT_END = 2,    // the text ends with the word
  SUFFIX_AT_START_OR_END = 3,
};

// The suffix variants that occur in `text`, in table order: a variant counts
// when its first occurrence in the text is where `type` asks, and the full
// word of its standard suffix begins there (so AVE counts in AVENUE and not
// in AVERY). Each adds the line "VARIANT\tSTANDARD\r\n" to `out` (`out_size`
// bytes, always NUL-terminated when out_size > 0). Returns `out`, with
// *count the number of lines written; a line that does not fit whole ends
// the list there.
char* suffix_list(char* out, std::size_t out_size, const char* text, int* count, int type);

// Modes of city_prefix_word.
enum city_prefix_mode : int {
  CITY_PREFIX_ENGLISH = 0,  // JR, NO, SO, ST, THE
  CITY_PREFIX_SPANISH = 1,  // LA, LOS, LAS, DE, DEL, EL, SAN, THE (any mode but 0)
};

// 1 when `word` is, in that mode, a word that begins names but is no name
// by itself; else 0. Exact comparison.
int city_prefix_word(const char* word, int mode);

// One row of the table of city prefix words (city_prefix_table.cc).
struct city_prefix_row {
  const char* word;
  int mode;  // city_prefix_mode
};
constexpr int CITY_PREFIX_ROWS = 13;
extern const city_prefix_row city_prefix_table[CITY_PREFIX_ROWS];

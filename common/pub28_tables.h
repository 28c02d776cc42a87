// The Publication 28 word tables: street suffixes, secondary unit
// designators, directionals, ordinal numbers and the Spanish street and
// urbanization words of Puerto Rico addresses.
//
// Every table is constant data in a file of its own (pub28_*.cc), one row
// per line. Each is grouped by the first character of its words (the
// variant tables fully sorted), so that the lookups of common/xlate.h search
// only the rows of the word's first character.
//
// The tables are constant; any thread may read them.
#pragma once

// One table row, in one of two forms.
//
// Standard form (suffix, unit, directional and ordinal tables):
//   word   the word as written
//   value  its standard form, or (in the *_words tables) its full word
//   attr   attribute byte, 0 in every row
// Puerto Rico form (pr_words, pr_spanish_words):
//   word      the word as written
//   value     a standard form, or a comma list of variants; may be empty
//   kind      'U' urbanization word, 'P' street prefix word, 'N' article,
//             'X' unit designator, 'D' directional
//   standard  0: the word itself is its standard form; -1: the whole value
//             is; n > 0: the first n characters of the value are
// The phonetic keys of the words are computed from the rows on first use
// (common/xlate.h), not stored in them.
struct XLATE_WORD {
  const char* word;
  const char* value;
  char kind = 0;
  signed char standard = 0;
  unsigned char attr = 0;
};

// The tables, by number; pub28_tables[id] describes table id.
enum pub28_table_id : int {
  PUB28_SUFFIX_VARIANTS,       // suffix as written -> standard suffix
  PUB28_SUFFIX_WORDS,          // standard suffix -> full suffix word
  PUB28_UNIT_VARIANTS,         // unit designator as written -> standard designator
  PUB28_UNIT_WORDS,            // standard designator -> full word
  PUB28_DIRECTIONAL_VARIANTS,  // directional as written -> standard directional
  PUB28_DIRECTIONAL_WORDS,     // standard directional -> full word
  PUB28_ORDINAL_WORDS,         // 1ST <-> FIRST ... 20TH <-> TWENTIETH
  PUB28_PR_WORDS,              // Puerto Rico urbanization, street prefix and article words
  PUB28_PR_SPANISH_WORDS,      // Spanish unit designators and directionals
  PUB28_TABLE_COUNT
};

constexpr int SUFFIX_VARIANT_ROWS = 564;
constexpr int SUFFIX_WORD_ROWS = 202;
constexpr int UNIT_VARIANT_ROWS = 42;
constexpr int UNIT_WORD_ROWS = 17;
constexpr int DIRECTIONAL_VARIANT_ROWS = 18;
constexpr int DIRECTIONAL_WORD_ROWS = 10;
constexpr int ORDINAL_WORD_ROWS = 40;
constexpr int PR_WORD_ROWS = 101;
constexpr int PR_SPANISH_WORD_ROWS = 12;

extern const XLATE_WORD suffix_variants[SUFFIX_VARIANT_ROWS];
extern const XLATE_WORD suffix_words[SUFFIX_WORD_ROWS];
extern const XLATE_WORD unit_variants[UNIT_VARIANT_ROWS];
extern const XLATE_WORD unit_words[UNIT_WORD_ROWS];
extern const XLATE_WORD directional_variants[DIRECTIONAL_VARIANT_ROWS];
extern const XLATE_WORD directional_words[DIRECTIONAL_WORD_ROWS];
extern const XLATE_WORD ordinal_words[ORDINAL_WORD_ROWS];
extern const XLATE_WORD pr_words[PR_WORD_ROWS];
extern const XLATE_WORD pr_spanish_words[PR_SPANISH_WORD_ROWS];

// One table: its name (for diagnostics), rows and row count.
struct pub28_table {
  const char* name;
  const XLATE_WORD* rows;
  int count;
};

// Indexed by pub28_table_id.
extern const pub28_table pub28_tables[PUB28_TABLE_COUNT];

// The longest word or value of any table is shorter than this.
constexpr int XLATE_WORD_SIZE = 32;

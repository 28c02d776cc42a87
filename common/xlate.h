// Lookups in the Publication 28 word tables (common/pub28_tables.h):
// exact, exact by kind, and by sound for misspelt words.
//
// Each table has an index by the first character of its words: for each
// digit 0 to 9 and letter A to Z, the first row and the row after the last
// whose word begins with it. Lookups compare only the rows of that range.
// The index and the phonetic keys of every row are computed once per table,
// on its first lookup, by whichever thread comes first (std::call_once).
//
// Any thread may call these functions. Row numbers are 1-based; 0 is none.
#pragma once

#include "common/pub28_tables.h"

// The row with number `number` (1 to the table's count) of `table`.
const XLATE_WORD& xlate_row(pub28_table_id table, int number);

// Exact lookup with a kind filter, for the Puerto Rico tables. A word that
// does not begin with A to Z gives 0. Filters:
//   'U'  urbanization words and articles (street prefix words skipped)
//   'N'  articles only
//   '*'  every kind but articles
//   any other ('P' among them): every row.
// Returns the number of the first row of that word and kind, or 0.
int xlate_find(pub28_table_id table, const char* word, char kind_filter);

// Lookup of `word` among the rows of its first character: a letter A to Z,
// or, with digit_index, a digit 0 to 9 too; any other word gives 0.
// Without sound_alike: the first row whose word equals `word`.
// With sound_alike: among the rows whose phonetic keys (meta_word_key)
// agree with the word's (a key of either equal to a key of the other; a
// word whose first key is 0 gives 0), the one with the highest score
// similarity(row, word) + similarity(word, row), when it is 150 or more.
// Rows of equal best score with different values make the lookup ambiguous
// and give 0. Returns the row's number or 0.
int xlate_lookup(pub28_table_id table, const char* word, bool sound_alike, bool digit_index);

// Exact lookup in a Puerto Rico table, every kind. Not found: `standard` is
// empty, *value null, and the result 0. Found: `standard` receives the
// word's standard form (the word itself, the whole value, or the first n
// characters of the value, by the row's standard flag), *value the row's
// value (constant text), and the result is the row's kind letter.
char xlate_value(pub28_table_id table, const char* word, char (&standard)[XLATE_WORD_SIZE], const char** value);

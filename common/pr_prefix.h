// The Spanish words of Puerto Rico addresses: urbanization and street
// prefix words (URB, CALLE...), the articles after them, and the Spanish
// unit designators and directionals (tables pr_words and pr_spanish_words
// of common/pub28_tables.h).
//
// Names are upper-case texts whose words are separated by single blanks.
// Any thread may call these functions; they keep no state.
#pragma once

#include <cstddef>

#include "common/pub28_tables.h"

// The number of the pr_words row of `word` that passes the kind filter
// (xlate_find), or 0.
int pr_word_find(const char* word, char kind_filter);

// Flag bits of pr_word_value: which tables to search.
enum pr_word_flags : int {
  PR_WORDS = 2,          // pr_words
  PR_SPANISH_WORDS = 4,  // pr_spanish_words
};

// The row of `word` in pr_words (with PR_WORDS), else in pr_spanish_words
// (with PR_SPANISH_WORDS), as xlate_value gives it: returns the row's value
// (constant text), with *kind its kind letter and `standard` the word's
// standard form. Not found: nullptr, *kind 0 and `standard` empty.
const char* pr_word_value(const char* word, int flags, char* kind, char (&standard)[XLATE_WORD_SIZE]);

// When the first word of `text` (up to its first blank) is a pr_words word
// of the filter's kinds (xlate_find): its length, plus 1 when a blank
// follows it. Otherwise 0.
int pr_prefix_len(const char* text, char kind_filter);

// Where a street name begins after its leading Puerto Rico words: the first
// word looked up with the filter 'P' (which takes every kind), then every
// article after it that is itself followed by more text.
//   0   the name does not begin with such a word;
//   -1  nothing else remains (CALLE);
//   p   the offset of the rest (CALLE DE LA LUNA gives 12; CALLE LA gives 6,
//       since an article with nothing after it is the name).
int pr_street_prefix_len(const char* name);

// Where an urbanization name begins after its leading urbanization word
// (or article) and the articles after it: the offset, 0 when it does not
// begin with such a word, -1 when nothing else remains (URB LAS VEGAS
// gives 8; URB LA gives -1).
int pr_urb_prefix_len(const char* name);

// The longest street name, in characters.
constexpr std::size_t PR_STREET_NAME_MAX = 28;

// Completes a street name made only of prefix words (pr_street_prefix_len
// is -1) with a word that followed it in the address: " " and `extra` when
// `extra` is not empty, else " " and `extra2` when that is not empty. The
// appended text is then emptied and the result is 1. The result is 0, and
// nothing changes, when the name has more than prefix words, when neither
// text has a word, or when the completed name would be longer than 28
// characters or than `name_size` - 1.
int pr_name_append(char* name, std::size_t name_size, char* extra, char* extra2);

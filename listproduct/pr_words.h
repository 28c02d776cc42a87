// The Puerto Rico words of column analysis: urbanization words (which mark
// an address column in a Puerto Rico or Virgin Islands list), street and
// place words, and articles.
#pragma once

#include <string_view>

// Kinds of a Puerto Rico word.
enum pr_word_kind : char {
  PR_WORD_URBANIZATION = 'U',
  PR_WORD_PLACE = 'P',
  PR_WORD_ARTICLE = 'N',
};

// The kind of `word` (exact comparison), or '\0' when the table lacks it.
char pr_word_kind_of(std::string_view word);

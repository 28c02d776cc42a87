// The firm word table and the word tests of firm-name comparison: which
// abbreviations a business word is written as, which words are legal forms
// or joining words, and which words name the same ordinal.
//
// The table is constant data (firm_word_table.cc), shared by the engine's
// firm comparison, duplicate detection and the list library. No function
// keeps state; any thread may call them. firm_word_normalize reads the
// calling thread's Puerto Rico flag (common/thread_context.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Kinds of a firm word row: how many words the longest form of its
// abbreviation list has beyond the first.
enum firm_word_kind : int {
  FIRM_WORD_PLAIN = 0,      // single-word abbreviations only
  FIRM_WORD_TWO_WORDS = 1,  // also two-word forms ("CO OP")
  FIRM_WORD_THREE_WORDS = 2,  // also two- and three-word forms ("BAR B Q")
};

struct firm_word_row {
  const char* word;
  const char* abbreviations;  // comma-separated, no blanks around the commas
  int kind;                   // firm_word_kind
};

constexpr int FIRM_WORD_ROWS = 2329;
// Groups of the index: 0 to 9 for the digits '0' to '9', 10 to 35 for 'A'
// to 'Z'. Rows of group g are firm_word_index[g] up to firm_word_index[g + 1].
constexpr int FIRM_WORD_GROUPS = 36;

extern const firm_word_row firm_word_table[FIRM_WORD_ROWS];
extern const std::array<std::uint16_t, FIRM_WORD_GROUPS + 1> firm_word_index;

// The group of a first character: 0 to 35, or -1 for any character but a
// digit or an upper-case letter.
constexpr int firm_word_group(char first) {
  if (first >= '0' && first <= '9') return first - '0';
  if (first >= 'A' && first <= 'Z') return first - 'A' + 10;
  return -1;
}

// The abbreviation list of the row whose word equals `word`, with *kind the
// row's kind. A word with no row gives "" and *kind -1; a word that does not
// begin with a digit or an upper-case letter gives "" and leaves *kind
// unwritten. `word` is not null.
const char* firm_word_lookup(const char* word, int* kind);

// The first row of word's group whose abbreviation list holds `word`, or
// nullptr (the reverse of firm_word_lookup).
const firm_word_row* firm_abbreviation_lookup(const char* word);

// True when `word` is the word of a row, or one of the abbreviations of a
// row of its own group: firm_word_lookup finds a list for it, or
// firm_abbreviation_lookup a row. By a set built once, on first use.
bool firm_word_known(std::string_view word);

// 80 when `word` is a legal-form or joining word (LIMITED, LLC, LTD,
// COMPANY, CO, CORP, &, AND, INC) or a word that begins names but names
// nothing (city_prefix_word, in the Puerto Rico mode on a Puerto Rico
// address); else 0.
int firm_word_normalize(const char* word);

// 80 when `word` is a legal-form or joining word (LIMITED, LLC, LTD,
// COMPANY, CO, CORP, &, AND, INC); else 0. Exact comparison; `word` is not
// null.
int firm_legal_form_word(const char* word);

// 1 when both words name the same ordinal 1 to 5 (3, 3RD and III are one
// ordinal); else 0.
int ordinal_equal(const char* word1, const char* word2);

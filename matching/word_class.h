// The Publication 28 word class of a delivery-part token: suffix,
// directional, unit designator, ordinal, Puerto Rico prefix; its standard
// forms and alternate forms; and the word equivalents (ST and SAINT...).
//
// The functions read the calling thread's Puerto Rico flag (the address
// being matched is a Puerto Rico one); they work on tokens of the calling
// thread's record.
#pragma once

#include <cstddef>

#include "matching/input_token.h"

struct thread_record;

// Result bits of classify_word.
constexpr int CLASS_UNIT = 2;    // classified as a unit designator
constexpr int CLASS_STREET = 4;  // as a suffix, directional or Puerto Rico prefix word

// Classifies token t of the record by the Publication 28 tables: fills
// std_form, pr_value, word_flags, pr_flags and the alternate forms.
// Returns CLASS_* bits (0 when no table knows the word). Never fails.
int classify_word(thread_record& r, int t);

// Appends an alternate form. A 'C' form is always stored, any other only
// when it differs from the token's text; a form already present with the
// same text and kind is not stored again. Returns false when the form did
// not fit (8 forms already, or longer than 15 characters): it is left out
// and counted in the record's input cuts.
bool token_add_form(thread_record& r, int t, const char* text, char kind);

// The equivalent of a word (ST gives SAINT): in Puerto Rico the Spanish
// pairs, elsewhere the English ones (word_equivalents.cc). Returns 1 and
// copies it into out (out_size bytes), else 0.
int word_equivalent(const char* text, bool puerto_rico, char* out, std::size_t out_size);

// One row of the word equivalents.
struct word_equivalent_row {
  bool puerto_rico;  // true: used in Puerto Rico only; false: elsewhere only
  const char* word;
  const char* equivalent;
};
constexpr int WORD_EQUIVALENT_ROWS = 13;
extern const word_equivalent_row word_equivalents[WORD_EQUIVALENT_ROWS];

// State names: which state code a written state name stands for, and the
// names of a code.
//
// Any thread may call these functions. The Double Metaphone keys of the
// names are computed once, on first use, by whichever thread comes first
// (std::call_once); the table itself is constant.
#pragma once

#include <cstddef>

// Continuation flags of state_name_table: a name of its own, or a word that
// ends longer names (YORK ends NEW YORK).
enum state_name_continuation : int {
  STATE_NAME_COMPLETE = 0,
  // 1, 2 or 3: the last word of longer names (flag 1 for VIRGINIA too, whose
  // name also ends WEST VIRGINIA).
};

struct state_name_row {
  const char* name;        // the name, upper case
  const char* code;        // its 2-letter code; empty for a word that is no name of its own
  const char* alternates;  // other names of the same state, comma-separated; may be empty
  int continuation;        // 0 a complete name; 1 to 3 the last word of longer names
};

constexpr int STATE_NAME_ROWS = 80;
// 80 rows in alphabetical order of the name (state_name_data.cc).
extern const state_name_row state_name_table[STATE_NAME_ROWS];

// Match scores of state_code_of.
enum state_name_score : int {
  STATE_SCORE_NONE = 0,
  STATE_SCORE_PREFIX = 70,     // the only name it begins, or a run-together N/S DAKOTA, CAROLINA
  STATE_SCORE_SOUND = 80,      // the only name of the same Double Metaphone key
  STATE_SCORE_ALTERNATE = 90,  // one of a state's alternate names
  STATE_SCORE_EXACT = 100,     // a state's name
};

// The state code that `name` stands for, with the score of the match and
// the continuation flag of the matched row; among the rows whose name begins
// with the same letter, in this order:
//   1. a row of that name (100) or, failing that, with the name among its
//      alternates (90);
//   2. the one row whose key equals the name's key, or whose alternate key
//      equals the name's alternate key (80) (meta_word_key; skipped when the
//      name's key is 0 or more than one row matches);
//   3. for a name of at least 2 characters, the one row whose name begins
//      with it (70);
//   4. N or S run together with DAKOTA, ODAKOTA, DAK, ODAK (ND, SD) or
//      CAROLINA, OCAROLINA, CAR, OCAR (NC, SC), at the start of the name
//      (70, flag 0).
// Otherwise, and for a name not beginning with A to Z, score 0, flag 0 and
// an empty code. The code returned is constant text (empty for a row of no
// code of its own, as for YORK: score 100, flag 1).
const char* state_code_of(const char* name, int* score, int* continuation);

// Size of a text that holds the names of any code.
constexpr std::size_t STATE_NAMES_SIZE = 128;

// Writes into `text` every name of `code` and each of its alternate lists,
// in table order, joined by "," (NC: "NORTH CAROLINA,N CAROLINA,NO
// CAROLINA,N CAR,NO CAR"); empty for a code without names (FM). A text
// longer than `size` - 1 characters is cut. Returns text.
char* state_names(const char* code, char* text, std::size_t size);

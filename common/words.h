// Splitting a text into words, list membership and directional codes.
//
// No function keeps state; any thread may call them on buffers of its own.
#pragma once

#include <cstddef>

// A word list: up to 32 words of at most 127 characters, each in a slot of
// 129 bytes, NUL-terminated.
constexpr int FCMN_MAX_WORDS = 32;
constexpr int FCMN_MAX_WORD_LEN = 127;
constexpr int FCMN_WORD_SLOT = 129;
using fcmn_word_list = char[FCMN_MAX_WORDS][FCMN_WORD_SLOT];

// Splits `text` at white space into `words`. Leading white space is
// skipped; each word is the run of characters up to the next white space; a
// word longer than 127 characters is cut after 127 and its remainder becomes
// the next word; after 32 words the rest is ignored. A text whose last word
// is followed by white space gives one more, empty, word at the end. Returns
// the number of words: 0 for an empty text or one of white space only.
// Slots past the count are left as they were.
int fcmn_words(const char* text, fcmn_word_list& words);

// 1 when `name` equals one element of `list`, whose elements are separated
// by `separator` (an empty element is an element: "A,,B" holds ""); else 0.
// A null name or list gives 0.
int fcmn_in_list(const char* name, const char* list, char separator);

// True when the decimal key ("%d") is an element of the comma list.
bool key_in_comma_list(int key, const char* list);

// Directional codes.
enum fcmn_dir : int {
  FCMN_DIR_NONE = 0,
  FCMN_DIR_N = 1,
  FCMN_DIR_NE = 2,
  FCMN_DIR_NW = 3,
  FCMN_DIR_S = 4,
  FCMN_DIR_SE = 5,
  FCMN_DIR_SW = 6,
  FCMN_DIR_E = 7,
  FCMN_DIR_W = 8,
};

// One row of the directional table (dir_code_table.cc).
struct fcmn_dir_row {
  int code;          // fcmn_dir
  const char* text;  // its directional text
};
extern const fcmn_dir_row fcmn_dir_table[8];

// The directional code of a text ("N", "NE", ... "W"); FCMN_DIR_NONE for any
// other text.
int fcmn_dir_code(const char* text);

// Size of a buffer that holds every directional text.
constexpr std::size_t FCMN_DIR_TEXT_SIZE = 3;

// Writes the directional text of `code` into `buffer` (`size` bytes), empty
// for a code outside 1 to 8 and cut to fit a smaller buffer; returns buffer.
char* fcmn_dir_text(int code, char* buffer, std::size_t size);

// The input tokens of an address and the token lists of its delivery part.
//
// Every word of the address lines becomes one input_token of the thread
// record, in address order over all lines (at most 32 for the whole
// address). The line splitter fills text, line marks and shape; the
// Publication 28 analysis (pub28_forms.h) and the word classification
// (word_class.h) fill the rest; the searches and scoring read them.
//
// Token indices are signed bytes: -1 means none.
//
// A token table belongs to one thread's record; nothing here is shared.
#pragma once

#include <cstdint>

constexpr int MAX_TOKENS = 32;
constexpr int TOKEN_TEXT_SIZE = 129;  // 128 characters and the NUL
constexpr int MAX_FORMS = 8;
constexpr int FORM_TEXT_SIZE = 16;    // 15 characters and the NUL
constexpr int STD_FORM_SIZE = 5;
constexpr int PR_VALUE_SIZE = 16;

// word_flags: the Publication 28 word class.
constexpr std::uint8_t WORD_SUFFIX = 0x01;
constexpr std::uint8_t WORD_DIRECTIONAL = 0x02;      // also a Spanish directional
constexpr std::uint8_t WORD_UNIT = 0x04;
constexpr std::uint8_t WORD_UNIT_NO_NUMBER = 0x08;   // a designator that takes no secondary number
constexpr std::uint8_t WORD_SUFFIX_STD = 0x10;       // with WORD_SUFFIX: written in its standard form
constexpr std::uint8_t WORD_PUB28_DIRECTIONAL = 0x20;  // from the directional table, with WORD_DIRECTIONAL
constexpr std::uint8_t WORD_UNIT_STD = 0x40;         // with WORD_UNIT: written in its standard form
constexpr std::uint8_t WORD_HASH = 0x80;             // the text begins with '#'

// form_flags: membership of a Publication 28 form.
constexpr std::uint8_t FORM_GD = 0x01;
constexpr std::uint8_t FORM_POBOX = 0x02;
constexpr std::uint8_t FORM_ROUTE = 0x04;        // rural route or highway contract
constexpr std::uint8_t FORM_HIGHWAY = 0x08;      // highway contract
constexpr std::uint8_t FORM_GD_STD = 0x10;
constexpr std::uint8_t FORM_POBOX_STD = 0x20;
constexpr std::uint8_t FORM_ROUTE_STD = 0x40;
constexpr std::uint8_t FORM_ROUTE_JOINED = 0x80;  // route number joined to the route word

// mark_flags.
constexpr std::uint8_t MARK_BOX = 0x01;           // a box word
constexpr std::uint8_t MARK_NUMBER = 0x02;        // a number marker: '#' alone, NUM, NO, Puerto Rico block and lot words
constexpr std::uint8_t MARK_CITY_PREFIX = 0x04;   // a city prefix word; on a '#' token: a '#' after a unit designator
constexpr std::uint8_t MARK_BOX_WORD = 0x10;      // with MARK_BOX: the word BOX itself
constexpr std::uint8_t MARK_SUFFIX_FULL = 0x80;   // a suffix written as its full word, or without a longer form

// pr_flags: Puerto Rico word bits.
constexpr std::uint8_t PR_URB_PREFIX = 0x01;
constexpr std::uint8_t PR_URB_PREFIX_VALUE = 0x11;     // written as its value
constexpr std::uint8_t PR_STREET_PREFIX = 0x03;
constexpr std::uint8_t PR_STREET_PREFIX_VALUE = 0x33;  // written as its value
constexpr std::uint8_t PR_DIRECTIONAL = 0x04;
constexpr std::uint8_t PR_UNIT = 0x08;

// kind: the number kind of a word (the primary-number word test).
constexpr std::int8_t KIND_NONE = 0;         // no number
constexpr std::int8_t KIND_DIGITS = 1;       // digits, or '#' and 1 to 10 characters
constexpr std::int8_t KIND_MIXED = 2;        // letters and digits
constexpr std::int8_t KIND_ORDINAL = 3;
constexpr std::int8_t KIND_FRACTION = 4;
constexpr std::int8_t KIND_NUMBER_LETTERS = 5;  // digits followed by letters
constexpr std::int8_t KIND_SHORT_WORD = -1;  // a short word, or a word after a unit designator
constexpr std::int8_t KIND_NOT_NUMBER = -2;  // ADM, ONE, letters with '-' or '.', a word after '#'

// Kinds of the alternate forms.
constexpr char FORM_KIND_SUFFIX = 'S';
constexpr char FORM_KIND_DIRECTIONAL = 'D';
constexpr char FORM_KIND_UNIT = 'X';
constexpr char FORM_KIND_FULL_WORD = 'W';
constexpr char FORM_KIND_ORDINAL = 'C';
constexpr char FORM_KIND_EQUIVALENT = 'A';
constexpr char FORM_KIND_PR_STREET = 'P';
constexpr char FORM_KIND_PR_URB = 'U';

// One word of the address.
struct input_token {
  std::int32_t rel_score;   // REL score 0-100, or a token class 121-127 of the CASS log
  std::int16_t word_key;    // word key for the key searches, or 0x7fff / 0x7ffe / 0
  char text[TOKEN_TEXT_SIZE];
  char std_form[STD_FORM_SIZE];  // standard suffix, directional or unit designator; empty when none
  char pr_value[PR_VALUE_SIZE];  // Puerto Rico prefix value ("CALLE"); empty when none
  char form_kind[MAX_FORMS];
  std::int16_t form_key[MAX_FORMS];  // word key of the 'C' and 'A' forms; 0 for the others
  char form_text[MAX_FORMS][FORM_TEXT_SIZE];
  std::uint8_t form_count;
  std::uint8_t line_first;   // first word of its line
  std::uint8_t line_last;    // last word of its line
  std::uint8_t name_word;    // may be part of a street, city or urbanization name
  std::uint8_t name_number;  // a number that belongs to a street name
  std::int8_t key_priority;  // 1-6; -1 gives no key; -2 keyed by the urbanization search
  std::uint8_t shape;        // fcmn_word_class
  std::int8_t kind;          // KIND_*
  std::uint8_t word_flags;   // WORD_*
  std::uint8_t form_flags;   // FORM_*
  std::uint8_t mark_flags;   // MARK_*
  std::uint8_t pr_flags;     // PR_*
};

// A token list: up to 16 token indices in the order the tokens were met.
constexpr int TOKEN_LIST_SIZE = 16;
struct token_list {
  std::uint8_t count;
  std::int8_t tokens[TOKEN_LIST_SIZE];
};

// The token lists of the delivery part. `dropped` counts the entries that
// found their list full: they are left out, never written past the list.
struct delivery_token_lists {
  token_list unit;           // unit designators
  token_list street_word;    // suffix, directional or Puerto Rico prefix words
  token_list name_word;      // tokens marked name_word
  token_list number;         // tokens of a non-zero number kind
  token_list box_word;       // box words ("BOX" and its spellings)
  token_list hash;           // tokens beginning with '#'
  token_list number_marker;  // number markers

  std::uint16_t dropped;

  // Appends token to list; false (and counted in `dropped`) when full.
  bool add(token_list& list, int token);
};

// True when list holds token.
bool token_list_has(const token_list& list, int token);

// Removes token from list (the others keep their order); nothing when the
// list does not hold it.
void token_list_remove(token_list& list, int token);

// Drops entries from the end of the number marker, hash, street word, unit,
// name word and number lists while the last is above delivery_last, so that
// no list points into the last line.
void trim_token_lists(delivery_token_lists& lists, int delivery_last);

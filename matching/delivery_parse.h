// The delivery-line parse: the record type of the address, the role of
// each address line, the key priorities of the name words, and the street
// and unit readings of the delivery lines.
//
// tokenize_line runs once per address, after the last line is resolved and
// the Publication 28 forms are known (pub28_forms.h), before the searches.
// Every function works on the thread record it is given, which belongs to
// the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "matching/readings.h"

struct thread_record;

constexpr int MAX_READINGS = 5;  // one per address line
constexpr int BOX_NUMBER_SIZE = 33;

// Record type letters of the delivery line.
constexpr char TYPE_NONE = ' ';
constexpr char TYPE_MILITARY = 'M';
constexpr char TYPE_GD = 'G';
constexpr char TYPE_POBOX = 'P';
constexpr char TYPE_ROUTE = 'R';
constexpr char TYPE_STREET = 'S';
constexpr char TYPE_HIGHRISE = 'H';
constexpr char TYPE_MIXED = '?';

// Reasons of the alternate street reading (street_alternate).
constexpr std::int8_t ALT_NONE = 0;
constexpr std::int8_t ALT_SPLIT_NUMBER = -1;  // a two-token number before a suffix or directional name
constexpr std::int8_t ALT_PREDIR = 1;
constexpr std::int8_t ALT_SUFFIX = 2;
constexpr std::int8_t ALT_POSTDIR = 3;
constexpr std::int8_t ALT_UNIT_NUMBER = 4;

// The parse of the delivery lines; default-constructed is the cleared
// parse (load_address_lines clears it with the line table).
struct delivery_parse {
  street_reading street_readings[MAX_READINGS];
  std::uint8_t street_count = 0;
  unit_reading unit_readings[MAX_READINGS];
  std::uint8_t unit_count = 0;
  street_reading chosen_street;   // the single reading
  street_reading chosen_saved;    // its saved copy, for the searches
  unit_reading unit_saved[2];     // two saved copies of the single unit reading
  street_reading alt_street;
  std::int8_t alt_reason = ALT_NONE;
  std::uint8_t single_reading = 0;
  std::uint8_t has_number = 0;
  char box_number[BOX_NUMBER_SIZE] = {};  // box number of a PO box or route box
  char work_city_keys[1024] = {};         // city-key list of work_cz (Puerto Rico)
};

// Reads the delivery lines of the address (record type, roles, key
// priorities, readings, single reading and its alternate).
void tokenize_line(thread_record& r);

// Key priority and word key of the name words of tokens first..last of
// token line `line` (the line index is not otherwise used).
void key_priorities(thread_record& r, int line, int first, int last);

// Whether tokens first..last begin with an ordinal and end with a plain
// number ("6TH AVE 820"): outside Puerto Rico the ordinal is then the
// street's name and the number after it the primary number, not a unit.
bool ordinal_name_before_number(const thread_record& r, int first, int last);

// 1 when tokens first..last read as a street into `reading`, else 0.
int street_parse(thread_record& r, street_reading& reading, int first, int last);

// The secondary units at the end of tokens first..last: the number of unit
// slots found (0-2); *used gets the number of tokens they take at the end.
int unit_parse(thread_record& r, unit_reading& reading, int first, int last, int* used);

// 1 when a unit designator or '#' at token t (within a range ending at
// `last`) starts a unit; fills the designator token and text and the
// secondary number's tokens and text (at most 16 characters).
int unit_number(thread_record& r, bool shift, int t, int last, std::int8_t* designator,
                char (&designator_text)[DESIGNATOR_SIZE], std::int8_t* number_first, std::int8_t* number_last,
                char (&number)[TOKEN_TEXT_SIZE]);

// Joins token t and the fraction after it (forward) or the number before
// it (backward) as "TEXT TEXT" into out when they fit in `size` bytes with
// the NUL: 1. Else out gets t's text (cut to size) and the result is 0.
int fraction_join(const thread_record& r, int t, bool forward, char* out, std::size_t size);

// Joins the number texts a and b into out: after a blank when `blank`,
// else after '-' when the characters that touch are both digits or both
// not, else directly. False, with out unchanged, when the result passes
// `most` characters.
// REQUIRES: out holds at least most + 1 bytes; a is not empty.
bool number_pair_join(const char* a, const char* b, bool blank, std::size_t most, char* out);

// 1 when token t is a fraction, not first on its line, after a number.
int fraction_tail(const thread_record& r, int t);

// Collects one or two number tokens from *position towards *other
// (direction +1 or -1) and joins them into out (at most 10 characters).
// 1 on success, with *position and *other set to the first and last token
// used, in address order; else 0 and nothing changed.
int joined_number(const thread_record& r, int* position, int* other, int direction, char (&out)[TOKEN_TEXT_SIZE]);

// The reason for an alternate reading of the single reading (ALT_*);
// builds it in alt_street. A failed check gives ALT_NONE.
int street_alternate(thread_record& r);

// 1 when tokens first..last read as a Puerto Rico urbanization name.
int pr_urbanization_words(thread_record& r, int first, int last);

// Number forms of the ZIP+4 ranges: how a primary or secondary number text
// is classed, normalised and compared with the lows and highs of ranges.
//
// Normal form: the text split into segments, each written at a fixed
// width, so that segments compare as plain texts.
//
// | letter | segment                               | width | written           |
// |--------|---------------------------------------|-------|-------------------|
// | N      | 1 to 5 digits, not beginning with '0' | 5     | right-aligned, '0'|
// | Z      | 1 to 5 digits beginning with '0'      | 5     | right-aligned, '0'|
// | n      | 6 to 10 digits, not beginning with '0'| 10    | right-aligned, '0'|
// | z      | 6 to 10 digits beginning with '0'     | 10    | right-aligned, '0'|
// | C      | 1 to 5 letters                        | 5     | left-aligned, ' ' |
// | c      | 6 to 10 letters                       | 10    | left-aligned, ' ' |
// | S      | any other single character            | 1     | as it is          |
//
// A text has no normal form when a run of digits or letters is longer than
// 10 characters, when it has more than 8 segments, or when its segments
// need more than 45 characters; such a number lies in no text range.
//
// Thread-safety: pure functions, callable from any thread.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int kZip4MaxSegments = 8;
constexpr int kZip4MaxFormWidth = 45;

struct zip4_number_form {
  char pattern[kZip4MaxSegments + 1] = {};  // segment letters, NUL-terminated
  char value[kZip4MaxFormWidth + 1] = {};   // the segments back to back, NUL-terminated
};

// Width of a segment letter (table above); 0 for any other character.
int zip4_segment_width(char letter);

// True for the digit segment letters N, Z, n, z.
bool zip4_segment_is_numeric(char letter);

// The normal form of text. Returns false, with *form emptied, when the
// text has none (see above); the empty text has the empty form.
bool zip4_number_norm(std::string_view text, zip4_number_form* form);

// The text of a normal form: 'N' and 'n' segments without their leading
// zeros ("0" when nothing remains), 'Z' and 'z' segments as "0" followed by
// their digits without leading zeros, 'C' and 'c' segments without their
// padding (" " when nothing remains), 'S' characters as they are. out has
// room for kZip4MaxFormWidth + 1 bytes and is NUL-terminated.
void zip4_number_text(const zip4_number_form& form, char* out);

// Class of a number text: 1 only digits (or empty); 2 its first non-digit
// is a blank or its last character; 3 otherwise.
int zip4_number_class(std::string_view text);

// Parity of a number text: the last digit before the first blank decides,
// 'O' odd, 'E' even; 'B' when there is no such digit.
char zip4_number_parity(std::string_view text);

// The leading integer of a text (0 when it begins with no digit); digits
// past the 18th are ignored.
int64_t zip4_leading_value(std::string_view text);

// True when two patterns agree: the same length and the same letters,
// except that 'Z' and 'N' stand for one another, and so do 'z' and 'n'.
bool zip4_patterns_agree(std::string_view a, std::string_view b);

// True when every segment of number lies between the same segments of low
// and high, as fixed-width texts; 'S' segments are not compared.
// REQUIRES: the three patterns agree.
bool zip4_segments_between(const zip4_number_form& number, const zip4_number_form& low, const zip4_number_form& high);

// True when the pattern holds an 'S' segment (a separator such as '-').
bool zip4_has_separator(const zip4_number_form& form);

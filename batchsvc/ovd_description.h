// The OVD description of a batch input list: where each field of a record
// lies.
//
// Text: one line per field, lines separated by CR LF or LF. After white
// space is squeezed (ends trimmed, inner runs one blank) a line is
//   KEYWORD POSITION LENGTH [anything]
// Position and length are decimal (a text that is no number counts as 0).
//
//   | keyword                       | field                       | lines       |
//   |-------------------------------|-----------------------------|-------------|
//   | key                           | record key                  | last counts |
//   | nam_pre nam_1st nam_mid       | personal name parts, joined | at most 5   |
//   |   nam_lst nam_suf             |   with blanks in line order |             |
//   | nam_per                       | whole personal name (when   | last counts |
//   |                               |   no part is given)         |             |
//   | nam_com                       | company name                | last counts |
//   | ad1 ad2                       | address lines, line order   | at most 2   |
//   | cty stc zip                   | last-line parts, joined     | at most 3   |
//   | lst                           | whole last line (when no    | last counts |
//   |                               |   part is given)            |             |
//   | end                           | record length (its position | last counts |
//   |                               |   number) of a fixed list   |             |
//
// A list is fixed-field when any line has a length above 0: a position is
// then the 1-based column of the field and the length its width. Otherwise
// it is delimited: the position is the 1-based field number.
//
// Results of parse_ovd:
//   | code | meaning                                                    |
//   |------|------------------------------------------------------------|
//   | 1    | fixed-field list                                           |
//   | 3    | delimited list                                             |
//   | -1   | a line without a separator after the keyword               |
//   | -2   | no separator after the position                            |
//   | -3   | more than 5 name parts, 2 address lines or 3 last-line     |
//   |      | parts: the map holds no more                               |
//   | -4   | a keyword of 7 characters not in the table                 |
//   | -5   | a keyword of 3 characters not in the table                 |
//   | -6   | a keyword of any other length not in the table             |
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace batchsvc {

inline constexpr int kOvdFixedField = 1;
inline constexpr int kOvdDelimited = 3;
inline constexpr int kOvdNamePartsMax = 5;
inline constexpr int kOvdAddressLinesMax = 2;
inline constexpr int kOvdLastPartsMax = 3;

// A field's place: 1-based position and length; -1 when not described.
struct ovd_field {
  int position = -1;
  int length = -1;
  bool given() const { return position >= 0; }
};

struct ovd_map {
  int type = kOvdDelimited;
  bool built_in = false;  // the built-in description (echo skips its six columns)
  ovd_field key;
  ovd_field name_parts[kOvdNamePartsMax];
  int name_part_count = 0;
  ovd_field company;
  ovd_field address[kOvdAddressLinesMax];
  int address_count = 0;
  ovd_field last_parts[kOvdLastPartsMax];
  int last_part_count = 0;
  int record_length = -1;  // the end line's value, fixed-field lists
};

// The description used for a path beginning with "*": key, person,
// company, two address lines and the last line in the first six columns.
inline constexpr std::string_view kBuiltInOvd = "key\t1\t0\nnam_per\t2\t0\nnam_com\t3\t0\nad1\t4\t0\nad2\t5\t0\nlst\t6\t0\n";

// Parses a description into *map. Returns the type or a negative error
// (table above); on an error *map holds the lines before the failing one.
[[nodiscard]] int parse_ovd(std::string_view text, ovd_map* map);

}  // namespace batchsvc

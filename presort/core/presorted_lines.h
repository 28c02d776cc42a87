// The lines of the presorted list (auto_list.csv) and of the group files
// (group_N.csv), built from a piece's coded-list record (LIST_RECORD,
// lists/list_record.h) and its numbers. Every line ends with CR LF.
//
// Field quoting (csv_quote): a field holding a double quote, a comma, a byte
// below the blank or a byte of 128 or more is written in double quotes,
// each inner double quote doubled; any other field as it is.
//
// auto_list.csv, one line per piece, comma-separated:
//   | # | content                                                      |
//   |---|--------------------------------------------------------------|
//   | 0 | OV_KEY (record field 0)                                      |
//   | 1 | OV_COD (field 1)                                             |
//   | 2 | OV_OEL: the OEL text when the container prints it, else ""   |
//   | 3 | OV_NM1, OV_NM2 (fields 2, 3)                                 |
//   | 5 | OV_AD1, OV_AD2 (fields 4, 5)                                 |
//   | 7 | OV_LST (field 6)                                             |
//   | 8 | OV_IMB: the 65 bars, the digits with IMB_DATA, or ""         |
//   | 9 | OV_SEQ_NO, OV_GRP_NO, OV_BND_NO, OV_BSQ_NO (decimal)         |
//   |13 | fields 15 and on of the record, when it has them             |
// Fields 7 to 14 of the record are not copied. The record's texts are
// copied unedited: casing and squeezing are for the printed group files.
//
// group_N.csv, one line per piece of container N:
//   | # | content                                                      |
//   |---|--------------------------------------------------------------|
//   | 0 | address block, three slots aligned to the bottom (below)     |
//   | 3 | delivery line: field 5, or field 4 when field 5 is empty     |
//   | 4 | last line (field 6)                                          |
//   | 5 | IMb text as in auto_list.csv                                 |
//   | 6 | OEL text when the container prints it, else ""               |
//   | 7 | "GRP_NO-SEQ_NO"                                              |
//   | 8 | SEQ_NO                                                       |
// With OEL_1ST_ONLY every piece but the first of its bundle has fields 6
// and 7 empty.
// Address block, top to bottom, empty lines left out: name line 1 (field 2,
// or "RECIPIENT" when fields 2 and 3 are both empty), name line 2 (field 3),
// the keyline, and the alternate address line (field 4 when field 5 holds
// the delivery line). The keyline stands at the top with placement 'T',
// between the name lines with 'M', below them otherwise, and is left out
// when the other lines fill the three slots. Unused top slots are "".
// Editing: fields 4 and 5 holding two blanks in a row are squeezed (runs of
// white space to one blank, ends trimmed); EDIT_CASE 1 proper-cases (name
// lines: name mode, address lines: address mode, last line: last-line
// mode), EDIT_CASE 2 upper-cases.
//
// Keyline setting (XTRA_NAD_DATA): placement character, two separator
// characters, then "TEXT" in double quotes, or FIELD[::OFFSET::LENGTH]
// (FIELD and OFFSET from 1). The field's text is taken from OFFSET when
// the offset lies inside it, and cut to LENGTH when OFFSET + LENGTH - 1
// lies inside it; a field beyond the record gives an empty keyline. The
// keyline is squeezed and upper-cased (EDIT_CASE 2) or proper-cased in name
// mode (EDIT_CASE 1). A setting of another form gives no keyline.
//
// Thread-safety: pure functions over the caller's data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lists/csv_reader.h"

// Appends one field in its quoted form to out.
void csv_quote(std::string& out, std::string_view field);

// The numbers a piece is written with.
struct piece_numbers {
  int64_t seq_no = 0;  // position in the whole presorted list, from 1
  int32_t grp_no = 0;  // container
  int32_t bnd_no = 0;  // bundle within the container, from 1
  int32_t bsq_no = 0;  // position within the bundle, from 1
};

// The keyline setting, parsed once per run.
struct keyline_spec {
  bool configured = false;
  char placement = 0;  // 'T' top, 'M' between the name lines, else below them
  bool literal = false;
  std::string text;    // the literal keyline
  int field = 0;       // LIST_RECORD field, from 1
  int offset = 0;      // from 1; 0: whole field
  int length = 0;      // 0: to the end of the field
};

keyline_spec parse_keyline(std::string_view setting);

// The keyline of a record (may be empty).
std::string extract_keyline(const keyline_spec& spec, const csv_store& record, int edit_case);

// How the group file lines are edited and what they carry.
struct group_line_settings {
  int edit_case = 0;  // EDIT_CASE: 0 none, 1 proper case, 2 upper case
  keyline_spec keyline;
};

// The three address-block slots, top to bottom, of a record.
std::array<std::string, 3> address_block(const csv_store& record, const group_line_settings& settings);

// The group file line of a piece. show_oel: the OEL and "GRP-SEQ" fields are
// written (false for the later pieces of a bundle with OEL_1ST_ONLY); oel
// is "" when the container prints none.
std::string group_line(const csv_store& record, const piece_numbers& numbers, std::string_view imb,
                       std::string_view oel, bool show_oel, const group_line_settings& settings);

// The auto_list.csv line of a piece; oel is "" when the container prints none.
std::string auto_list_line(const csv_store& record, const piece_numbers& numbers, std::string_view imb,
                           std::string_view oel);

// The records of a label reply as ztapix keeps them for its accessors.
//
// A label reply shows each candidate as five lines ended by CR LF:
//   | line | holds                                                      |
//   |------|------------------------------------------------------------|
//   | 1    | the key line "//KEY=... REL=n AQF=x CRT=x DPV=n ELOT=x     |
//   |      |  CNTY=rest of the line"                                    |
//   | 2, 3 | the address lines                                          |
//   | 4    | the last line: city, state and ZIP (or ZIP-add-on),        |
//   |      |  separated by blanks                                       |
//   | 5    | the barcode digits between two slashes                     |
//
// The record set copies the reply (at most kLabelReplyMax bytes) and
// points into the copy; each line is stored without its CR LF.
//
// Out sizes the accessors write (NUL included):
//   | out                        | bytes                     |
//   |----------------------------|---------------------------|
//   | line outs                  | kLabelLineOut             |
//   | city                       | kLabelLineOut             |
//   | state                      | 3                         |
//   | ZIP                        | 11                        |
//   | key values (REL ... ELOT)  | kLabelKeyOut              |
//   | CNTY                       | kLabelLineOut             |
//   | DPV footnote text          | kDpvFootnoteSize          |
// Longer values are cut to the out.
//
// Thread-safety: none; one caller at a time.
#pragma once

#include <cstddef>
#include <string_view>

constexpr std::size_t kLabelReplyMax = 4096;
constexpr int kLabelRecordsMax = 500;
constexpr int kLabelLinesPerRecord = 5;
constexpr std::size_t kLabelLineOut = 129;
constexpr std::size_t kLabelKeyOut = 33;

struct label_record_set {
  int count = 0;
  char copy[kLabelReplyMax + 1] = {};
  std::string_view lines[kLabelRecordsMax][kLabelLinesPerRecord] = {};
};

// Keeps `count` records of reply (count <= 0: none) and cuts the copy into
// lines at each CR LF; a line 4 that ends in '-' and up to four characters
// none of which is a digit loses that ending. Records beyond
// kLabelRecordsMax or past the reply's lines are not kept.
void keep_label_records(label_record_set& set, std::string_view reply, int count);

// The record of a 1-based index, or null when the index is outside the set.
const std::string_view* label_record(const label_record_set& set, int index);

// City, state and ZIP of a last line, from its end: ZIP " NNNNN-NNNN" or
// " NNNNN" (else empty), the two characters before it the state, the text
// before the blank before the state the city. Fields that the line is too
// short for stay empty.
struct last_line_fields {
  std::string_view city, state, zip;
};
last_line_fields split_last_line(std::string_view line);

// The value after `key` ("REL=") in line from position *from on, up to the
// next blank or the line's end; *from moves past it. Empty (and *from
// unchanged) when the key is not found.
std::string_view key_value(std::string_view line, std::string_view key, std::size_t* from);

// The state code of a last line for the DPV footnotes: the last two
// characters after a blank, else the two after the blank before a 5-digit
// ZIP, else the two after the blank before a ZIP+4; empty when the line
// fits none of these.
std::string_view dpv_state(std::string_view line);

// One record of a batch input list as the readers leave it, and its form
// in a burst block.
//
// Burst record of an input record (the server reads it back field by field):
//   NAME-PART LF LINE-A LF LINE-B LF LAST LF 0xFF
// NAME-PART: "COMPANY::PERSON"; "\"COMPANY\"::PERSON" when the company holds
// anything but letters and blanks (an ampersand, a comma); empty when both
// names are. LINE-A and LINE-B: both address lines; with one, an empty
// LINE-A and that line; with none, two empty lines. LAST: the last line,
// squeezed, one ending hyphen (a ZIP with an empty add-on) dropped.
// Every text is first cleaned (clean_burst_text) and cut at 256 characters.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace batchsvc {

inline constexpr size_t kInputFieldMax = 255;     // each field of an input record
inline constexpr size_t kBurstTextMax = 256;      // each cleaned text of a burst record

struct input_record {
  std::string key;
  std::string person;
  std::string company;
  std::string address1;
  std::string address2;
  std::string last_line;
};

// Characters 32 to 126 stay; control characters and 127 go; Latin-1 letters
// fold to their plain letter (0xC0-0xC5 A, 0xC8-0xCB E, 0xCC-0xCF I, 0xD1
// N, 0xD2-0xD6 O, 0xD9-0xDC U, 0xDD and 0x9F Y, and the same for the
// lower-case letters 0xE0-0xFF); every other byte above 126 goes. The
// second colon of every "::" (the request's line separator) becomes a
// blank. The result is cut at kBurstTextMax characters.
std::string clean_burst_text(std::string_view text);

// The three address lines of the burst record (LINE-A, LINE-B, LAST),
// cleaned.
struct burst_lines {
  std::string a, b, last;
};
burst_lines burst_address_lines(const input_record& r);

// The name part of the burst record, cleaned and quoted as above.
std::string burst_name_part(const input_record& r);

// The name part of a quality-assurance run: the company, or the personal
// name when there is no company, cleaned, without quotes or "::".
std::string qa_name_part(const input_record& r);

// Appends the record's burst record to body with the name part given (by
// default burst_name_part); returns the bytes appended.
size_t append_request_record(std::string& body, const input_record& r);
size_t append_request_record(std::string& body, const input_record& r, std::string_view name_part);

}  // namespace batchsvc

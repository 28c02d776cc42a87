/*
 * Builds the text of one output line from a coded-list record and the numbers of its piece. The
 * group line is edited: the address block, the delivery line and the last line are squeezed or
 * cased on copies of the record's fields, then quoted and joined. The presorted-list line goes
 * straight from the record to quoting. The keyline setting is parsed once into a spec, which the
 * address block then applies to each record. No state is kept between calls.
 */
#include "presort/core/presorted_lines.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "common/text.h"
#include "lists/list_record.h"
#include "presort/core/proper_case.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kRecipient = "RECIPIENT";

// Reads a run of digits at s[*at]; -1 when there is none or it is too long.
int read_number(std::string_view s, std::size_t* at) {
  int n = 0;
  std::size_t i = *at;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // The limit is tested before the next digit is added, so 999999 still passes, while one more
    // digit gives -1. This keeps n far from overflowing an int.
    if (n > 99999) return -1;
    n = n * 10 + (s[i] - '0');
  }
  // On every failure *at stays where it was; it moves only past a number that was read.
  if (i == *at) return -1;
  *at = i;
  return n;
}

bool skip_separator(std::string_view s, std::size_t* at) {
  // read_number leaves *at no further than s.size(), so substr cannot throw here. At the very end
  // it yields an empty view, which is not a separator.
  if (s.substr(*at, 2) != "::") return false;
  *at += 2;
  return true;
}

void squeeze(std::string& text) {
  // The squeeze works inside the string's own buffer, and its result is taken as the new length.
  text.resize(std::size_t(fcmn_squeeze(text.data())));
}

void upper_case(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
}

void edit_line(std::string& line, int edit_case, case_mode mode) {
  // An edit_case other than 1 or 2 leaves the line as it is.
  if (edit_case == 1) ProperCase(line, mode);
  if (edit_case == 2) upper_case(line);
}

// Fields 4 and 5 are squeezed only when they hold two blanks in a row.
std::string address_field(const csv_store& record, int field) {
  std::string text(record.field(field));
  if (text.find("  ") != std::string::npos) squeeze(text);
  return text;
}

void append_field(std::string& line, std::string_view field) {
  line += ',';
  csv_quote(line, field);
}

void append_number(std::string& line, int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, n);
  line += ',';
  line += text;
}

}  // namespace

void csv_quote(std::string& out, std::string_view field) { qualify_field(out, field, ',', '"', kListCsv); }

keyline_spec parse_keyline(std::string_view setting) {
  keyline_spec spec;
  // Four characters are the placement, two separators and at least one more, so rest[0] below
  // exists.
  if (setting.size() < 4) return spec;
  spec.placement = setting[0];
  std::string_view rest = setting.substr(3);
  if (rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    spec.literal = true;
    // close is counted from the opening quote at 0, so the text between the quotes has close - 1
    // characters: for "KEY" in quotes close is 4 and 3 characters are taken.
    spec.text = std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    spec.configured = true;
    return spec;
  }
  std::size_t at = 0;
  spec.field = read_number(rest, &at);
  // This covers both the -1 of an unreadable number and 0, since fields count from 1. Returning a
  // default spec leaves configured false, which extract_keyline turns into an empty keyline.
  if (spec.field <= 0) return {};
  if (skip_separator(rest, &at)) {
    spec.offset = read_number(rest, &at);
    if (spec.offset <= 0 || !skip_separator(rest, &at)) return {};
    spec.length = read_number(rest, &at);
    // Unlike the offset, a length of 0 is accepted; it means the rest of the field.
    if (spec.length < 0) return {};
  }
  spec.configured = true;
  return spec;
}

std::string extract_keyline(const keyline_spec& spec, const csv_store& record, int edit_case) {
  if (!spec.configured) return {};
  std::string text;
  if (spec.literal) {
    text = spec.text;
  } else if (spec.field <= record.count && spec.field <= kCsvMaxFields) {
    // The setting counts fields from 1 and the record from 0. The condition above keeps the index
    // inside both the record and the store.
    std::string_view field = record.field(spec.field - 1);
    const std::size_t start = spec.offset > 0 ? std::size_t(spec.offset - 1) : 0;
    if (start < field.size()) {
      field.remove_prefix(start);
      // For "123 MAIN ST" with offset 5 and length 4, "MAIN ST" is left and cut to "MAIN". With
      // length 40 the 7 remaining characters are all kept.
      if (spec.length > 0 && std::size_t(spec.length) <= field.size()) {
        field = field.substr(0, std::size_t(spec.length));
      }
    }
    text = std::string(field);
  }
  // Squeezing comes after the cut, so offset and length count the characters of the field as it
  // was read, repeated blanks included.
  squeeze(text);
  edit_line(text, edit_case, case_mode::name);
  return text;
}

std::array<std::string, 3> address_block(const csv_store& record, const group_line_settings& settings) {
  std::string name1(record.field(kOvNm1));
  std::string name2(record.field(kOvNm2));
  edit_line(name1, settings.edit_case, case_mode::name);
  edit_line(name2, settings.edit_case, case_mode::name);
  // Set after the casing, so the word stays in capitals even with edit_case 1.
  if (name1.empty() && name2.empty()) name1 = kRecipient;
  std::string alternate;
  // With field 5 empty, group_line prints field 4 as the delivery line; leaving it out here keeps
  // it from appearing twice on the piece.
  if (!record.field(kOvAd2).empty()) {
    alternate = address_field(record, kOvAd1);
    edit_line(alternate, settings.edit_case, case_mode::address);
  }

  std::vector<std::string> lines;
  for (std::string* line : {&name1, &name2}) {
    if (!line->empty()) lines.push_back(std::move(*line));
  }
  const std::size_t names = lines.size();  // at least 1: "RECIPIENT"
  if (!alternate.empty()) lines.push_back(std::move(alternate));
  // The keyline goes in only while a slot is free.
  std::string keyline = extract_keyline(settings.keyline, record, settings.edit_case);
  if (!keyline.empty() && lines.size() < 3) {
    std::size_t at = names;
    if (settings.keyline.placement == 'T') at = 0;
    // There is at least one name line, so index 1 is always a valid place. With a single name, 'M'
    // therefore puts the keyline below it.
    if (settings.keyline.placement == 'M') at = 1;
    lines.insert(lines.begin() + std::ptrdiff_t(at), std::move(keyline));
  }
  std::array<std::string, 3> block;
  // There are 1 to 3 lines here, as the keyline was added only to fewer than 3, so the subtraction
  // cannot wrap. Two lines give top 1 and leave slot 0 empty.
  const std::size_t top = 3 - lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) block[top + i] = std::move(lines[i]);
  return block;
}

std::string group_line(const csv_store& record, const piece_numbers& numbers, std::string_view imb,
                       std::string_view oel, bool show_oel, const group_line_settings& settings) {
  std::string line;
  const std::array<std::string, 3> block = address_block(record, settings);
  csv_quote(line, block[0]);
  append_field(line, block[1]);
  append_field(line, block[2]);
  std::string delivery = address_field(record, record.field(kOvAd2).empty() ? kOvAd1 : kOvAd2);
  edit_line(delivery, settings.edit_case, case_mode::address);
  append_field(line, delivery);
  std::string last(record.field(kOvLst));
  edit_line(last, settings.edit_case, case_mode::last_line);
  append_field(line, last);
  line += ',';
  csv_quote(line, imb);
  line += ',';
  // When show_oel is false both fields stay empty, but their commas are still written, so every
  // line keeps its nine fields.
  char grp_seq[40] = "";
  if (show_oel) {
    csv_quote(line, oel);
    std::snprintf(grp_seq, sizeof grp_seq, "%d-%" PRId64, int(numbers.grp_no), numbers.seq_no);
  }
  line += ',';
  line += grp_seq;
  append_number(line, numbers.seq_no);
  return line + kLineEnd;
}

std::string auto_list_line(const csv_store& record, const piece_numbers& numbers, std::string_view imb,
                           std::string_view oel) {
  std::string line;
  csv_quote(line, record.field(kOvKey));
  for (std::string_view f : {record.field(kOvCod), oel, record.field(kOvNm1), record.field(kOvNm2),
                             record.field(kOvAd1), record.field(kOvAd2), record.field(kOvLst), imb}) {
    line += ',';
    csv_quote(line, f);
  }
  append_number(line, numbers.seq_no);
  append_number(line, numbers.grp_no);
  append_number(line, numbers.bnd_no);
  append_number(line, numbers.bsq_no);
  // The record's count is capped at the store's size before fields are read by index. A record
  // that ends before kOvEchoFirst adds nothing after the numbers.
  const int fields = record.count < kCsvMaxFields ? record.count : kCsvMaxFields;
  for (int i = kOvEchoFirst; i < fields; ++i) {
    line += ',';
    csv_quote(line, record.field(i));
  }
  return line + kLineEnd;
}

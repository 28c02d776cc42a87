// Building a match record from the fields of a coded-list line.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "common/log.h"
#include "dedupe/dup_record.h"
#include "dedupe/name_tables.h"

namespace {

constexpr std::size_t kNameLineMax = 254;  // a longer name line is not taken

int fail(const char* reason, std::string_view field) {
  const std::string detail(field);
  NUVLog("FATAL parse_record() ERROR", reason, detail.c_str());
  return -1;
}

// The value of a tag ("D=") up to the next blank; false when the field
// does not hold the tag.
bool tag_value(std::string_view field, std::string_view tag, std::string_view* value) {
  const std::size_t at = field.find(tag);
  if (at == std::string_view::npos) return false;
  std::string_view rest = field.substr(at + tag.size());
  *value = rest.substr(0, rest.find(' '));
  return true;
}

// Copies at most size - 1 characters of text into a NUL-ended array.
template <std::size_t N>
void copy_code(char (&out)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Splits a delivery line at runs of two or more blanks into the address
// key and up to three further pieces; the fourth piece keeps the rest of
// the line.
void split_delivery_line(std::string_view line, DUP_RECORD* record) {
  record->has_address = true;
  std::array<std::string_view, 4> pieces;
  for (std::size_t p = 0; p < 4; ++p) {
    const std::size_t cut = p < 3 ? line.find("  ") : std::string_view::npos;
    pieces[p] = line.substr(0, cut);
    if (cut == std::string_view::npos) break;
    line.remove_prefix(cut);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty()) break;
  }
  record->set_address(pieces[0], pieces[1], pieces[2], pieces[3]);
}

void parse_record_name(std::string_view name_1, std::string_view name_2, DUP_RECORD* record) {
  const std::string_view line = name_1.empty() ? name_2 : name_1;
  if (line.size() > kNameLineMax) return;
  std::string name(line);
  clean_name(name);
  dup_name_parts parts;
  const int parsed = parse_name(name, &parts);
  record->firm_words = parts.firm_words;
  if (parsed != 0) {
    record->set_names(name, "", "", "", "");
    return;
  }
  if (!parts.first.empty()) normalize_first(parts.first);
  if (!parts.middle.empty()) normalize_first(parts.middle);
  // Decision: a last name goes through the first-name table only when there
  // is no first name, and through the last-name table always.
  if (parts.first.empty()) normalize_first(parts.last);
  if (parts.last.size() <= DUP_LAST_MAX) normalize_last(parts.last);
  record->set_names(name, parts.first, parts.middle, parts.last, parts.suffix);
}

}  // namespace

int dup_group_of(int category) {
  if (category == 1) return -1;
  if (category >= 4) return DUP_GROUP_AUTOMATION;
  if (category >= 2) return DUP_GROUP_NON_AUTO;
  return DUP_GROUP_UNCODED;
}

int dup_category(std::string_view result_code) {
  if (result_code.empty() || result_code[0] < '0' || result_code[0] > '9') return -1;
  int category = 0;
  for (char c : result_code) {
    if (c < '0' || c > '9' || category > 100000) break;
    category = category * 10 + (c - '0');
  }
  return category;
}

int parse_record(const list_record_view& fields, int group, int category, DUP_RECORD* record) {
  const std::string_view last_line = fields.last_line;
  const std::string_view code = fields.result_code;
  record->category = category;
  if (group == DUP_GROUP_AUTOMATION) {
    // The last line ends with the ZIP, a hyphen and the ZIP+4.
    if (last_line.size() < 10) return fail("AUTO ZIP NOT FOUND", last_line);
    copy_code(record->zip5, last_line.substr(last_line.size() - 10, 5));
    copy_code(record->zip4, last_line.substr(last_line.size() - 4));
    std::string_view point;
    if (!tag_value(code, "D=", &point)) return fail("AUTO DP NOT FOUND", code);
    copy_code(record->delivery_point, point);
  } else {
    // Decision: an uncoded record, which is dropped, needs no ZIP.
    if (last_line.size() >= 5) {
      copy_code(record->zip5, last_line.substr(last_line.size() - 5));
    } else if (group == DUP_GROUP_NON_AUTO) {
      return fail("AUTO ZIP NOT FOUND", last_line);
    }
    if (category == 3) {
      std::string_view zip4;
      if (!tag_value(code, "P=", &zip4)) return fail("AUTO ZP6 NOT FOUND", code);
      copy_code(record->zip4, zip4);
    }
  }
  parse_record_name(fields.name_1, fields.name_2, record);

  std::string_view value;
  if (tag_value(code, "Q=", &value) && !value.empty() && value[0] == 'H') {
    record->highrise = 1;
    record->highrise_default = value.size() > 2 && value.substr(2).find('D') != std::string_view::npos ? 1 : 0;
  }
  if (tag_value(code, "F=", &value)) {
    if (value.find("RR") != std::string_view::npos) {
      record->rural_route = 1;
    } else if (value.find("R1") != std::string_view::npos) {
      record->rural_route = -1;
    }
  }
  // Decision: a delivery line too long to split leaves the record without
  // an address key; such a record forms no run with another.
  if (fields.delivery_line.size() <= DUP_DELIVERY_LINE_MAX) split_delivery_line(fields.delivery_line, record);
  return 0;
}

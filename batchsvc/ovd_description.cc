/*
 * Turns the text that describes a list's record layout into a map of field places. parse_ovd cuts
 * the text into lines, squeezes each and hands it to parse_line, which looks up the keyword and
 * stores position and length. The first bad line ends the work with its negative code. Whether the
 * list is fixed-field or delimited is known only after the last line, since one length above 0
 * anywhere decides it.
 */
#include "batchsvc/ovd_description.h"

#include <vector>

#include "common/text.h"
#include "presort/shell/switches.h"

namespace batchsvc {
namespace {

// The part kinds and address append to an array with a limit; the others overwrite one place, so
// their last line wins.
enum class ovd_kind { key, name_part, name_whole, company, address, last_part, last_whole, end };

struct ovd_keyword {
  std::string_view word;
  ovd_kind kind;
};
constexpr ovd_keyword kKeywords[] = {
    {"key", ovd_kind::key},           {"nam_pre", ovd_kind::name_part}, {"nam_1st", ovd_kind::name_part},
    {"nam_mid", ovd_kind::name_part}, {"nam_lst", ovd_kind::name_part}, {"nam_suf", ovd_kind::name_part},
    {"nam_per", ovd_kind::name_whole}, {"nam_com", ovd_kind::company}, {"ad1", ovd_kind::address},
    {"ad2", ovd_kind::address},       {"cty", ovd_kind::last_part},     {"stc", ovd_kind::last_part},
    {"zip", ovd_kind::last_part},     {"lst", ovd_kind::last_whole},    {"end", ovd_kind::end},
};

constexpr int kTooManyParts = -3;

// The code depends only on the word's length: "nam_xyz" gives -4, "abc" -5 and "name" -6.
int unknown_keyword(std::string_view word) {
  if (word.size() == 7) return -4;
  if (word.size() == 3) return -5;
  return -6;
}

// Adds a repeating field; false when the map is full.
bool add_part(ovd_field* parts, int max, int* count, ovd_field f) {
  // Tested before the write, so a full array and its count stay untouched.
  if (*count == max) return false;
  parts[(*count)++] = f;
  return true;
}

// One squeezed line into the map: 0, or a negative error.
int parse_line(std::string_view line, ovd_map* map, bool* fixed) {
  // Both separators are checked before the keyword, so an unknown word standing alone gives -1,
  // not a keyword error.
  const size_t sep1 = line.find(' ');
  if (sep1 == std::string_view::npos) return -1;
  const std::string_view word = line.substr(0, sep1);
  const std::string_view rest = line.substr(sep1 + 1);
  const size_t sep2 = rest.find(' ');
  if (sep2 == std::string_view::npos) return -2;
  // The second number's text runs to the end of the line, trailing words included.
  const ovd_field f{shell::switch_integer(rest.substr(0, sep2)), shell::switch_integer(rest.substr(sep2 + 1))};
  const ovd_keyword* k = nullptr;
  for (const ovd_keyword& candidate : kKeywords) {
    if (candidate.word == word) k = &candidate;
  }
  if (k == nullptr) return unknown_keyword(word);
  if (f.length > 0) *fixed = true;
  switch (k->kind) {
    case ovd_kind::key: map->key = f; break;
    case ovd_kind::company: map->company = f; break;
    case ovd_kind::end: map->record_length = f.position; break;
    case ovd_kind::name_part:
      if (!add_part(map->name_parts, kOvdNamePartsMax, &map->name_part_count, f)) return kTooManyParts;
      break;
    case ovd_kind::address:
      if (!add_part(map->address, kOvdAddressLinesMax, &map->address_count, f)) return kTooManyParts;
      break;
    case ovd_kind::last_part:
      if (!add_part(map->last_parts, kOvdLastPartsMax, &map->last_part_count, f)) return kTooManyParts;
      break;
    // The whole name (last line) takes the first part's place without
    // counting as a part, so a part line given later overwrites it.
    case ovd_kind::name_whole: map->name_parts[0] = f; break;
    case ovd_kind::last_whole: map->last_parts[0] = f; break;
  }
  return 0;
}

}  // namespace

int parse_ovd(std::string_view text, ovd_map* map) {
  *map = ovd_map{};
  bool fixed = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // A copy, because the squeeze edits in place and the caller's text is read-only.
    std::string line(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line.resize(static_cast<size_t>(fcmn_squeeze(line.data())));
    // Without this skip, parse_line would refuse an empty line with -1.
    if (line.empty()) continue;  // blank lines carry nothing
    const int rc = parse_line(line, map, &fixed);
    if (rc < 0) return rc;
  }
  map->type = fixed ? kOvdFixedField : kOvdDelimited;
  return map->type;
}

}  // namespace batchsvc

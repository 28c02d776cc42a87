/*
 * Turns the readable descriptions into the bytes of the site data files, all in memory; writing
 * them is left to the caller. The parser sorts rows into named sections, and the table builder
 * pads the rows of four of these sections into fixed-length records whose shape comes from the
 * layouts of the duplicate detection code. The ZIP table is built separately, from the parsed
 * universe. Failures return false with a message in *error, and the output may then be partly
 * filled.
 */
#include "tools/listgen/name_description.h"

#include <algorithm>
#include <sstream>

#include "dedupe/name_tables.h"
#include "listproduct/czp_table.h"
#include "tools/refgen/universe.h"

namespace {

// Carriage returns count as blanks, so a description with CR LF line ends parses like one with LF.
std::string trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return "";
  const std::size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

// One fixed-record table from rows of key and value, sorted by key (rows
// of one key keep their order).
bool fixed_table(const name_table_layout& layout, std::vector<std::vector<std::string>> rows, std::string* out,
                 std::string* error) {
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
  for (const std::vector<std::string>& row : rows) {
    const std::string& key = row[0];
    const std::string value = row.size() > 1 ? row[1] : "";
    // Checked before any copying, because a replace that ran past the end of the record would
    // lengthen it and shift all records after it.
    const bool fits = key.size() <= static_cast<std::size_t>(layout.key_length) &&
                      (layout.value_length == 0 || value.size() <= static_cast<std::size_t>(layout.value_length));
    if (!fits) {
      *error = std::string(layout.file) + ": row too long: " + key;
      return false;
    }
    std::string record(static_cast<std::size_t>(layout.record_length), ' ');
    record.replace(0, key.size(), key);
    if (layout.value_length > 0) record.replace(static_cast<std::size_t>(layout.value_offset), value.size(), value);
    // A layout without a value field can still carry a second column: at most its first two
    // characters go right after the key field, so "ABC" leaves "AB".
    if (layout.value_length == 0 && row.size() > 1) {
      record.replace(static_cast<std::size_t>(layout.key_length), std::min<std::size_t>(value.size(), 2), value, 0,
                     2);
    }
    *out += record;
  }
  return true;
}

}  // namespace

bool parse_name_description(std::string_view text, name_sections* sections, std::string* error) {
  std::istringstream in{std::string(text)};
  std::string line;
  std::string section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The comment is cut before trimming, so a row may have one after its columns. Without a '#',
    // find gives npos and substr keeps the whole line.
    const std::string row = trim(std::string_view(line).substr(0, line.find('#')));
    if (row.empty()) continue;
    // The text between the brackets is the name, blanks included. A section exists even when no
    // row follows, and a repeated heading adds to the earlier rows.
    if (row.front() == '[' && row.back() == ']') {
      section = row.substr(1, row.size() - 2);
      (*sections)[section];
      continue;
    }
    if (section.empty()) {
      *error = "line " + std::to_string(number) + ": a row before any section";
      return false;
    }
    std::istringstream columns(row);
    std::vector<std::string> cells;
    std::string cell;
    while (columns >> cell) cells.push_back(cell);
    (*sections)[section].push_back(cells);
  }
  return true;
}

bool build_site_tables(const name_sections& sections, std::string_view universe_json,
                       std::map<std::string, std::string>* files, std::string* error) {
  const struct {
    const char* section;
    const name_table_layout* layout;
  } kTables[] = {
      {"first names", &gender_layout},
      {"nicknames", &nickname_layout},
      {"first forms", &normalize_first_layout},
      {"last forms", &normalize_last_layout},
  };
  // A section that the description lacks gives an empty file, not an error.
  for (const auto& t : kTables) {
    const auto found = sections.find(t.section);
    std::string bytes;
    if (!fixed_table(*t.layout, found != sections.end() ? found->second : std::vector<std::vector<std::string>>{},
                     &bytes, error)) {
      return false;
    }
    (*files)[t.layout->file] = bytes;
  }
  const std::optional<universe> u = parse_universe(std::string(universe_json), *error);
  if (!u) return false;
  std::vector<std::vector<std::string>> czp_rows;
  for (const u_state& state : u->states) {
    for (const u_zip& zip : state.zips) {
      std::string abbreviation;
      for (const u_city& city : state.cities) {
        if (city.name == zip.city) abbreviation = city.abbreviation;
      }
      // With no abbreviation listed, the first 13 characters of the city serve: "NORTH HOLLYWOOD"
      // becomes "NORTH HOLLYWO".
      if (abbreviation.empty()) abbreviation = zip.city.substr(0, 13);
      czp_rows.push_back({zip.zip, state.code, zip.city, abbreviation});
    }
  }
  // Rows compare column by column, which puts the file in ZIP order.
  std::sort(czp_rows.begin(), czp_rows.end());
  std::string czp;
  for (const std::vector<std::string>& row : czp_rows) {
    // Columns start at 0 (ZIP), 5 (state), 7 (city) and 35 (abbreviation). ZIP and state must be
    // exactly 5 and 2 characters, or the replace would shift what follows; longer cities and
    // abbreviations are cut to 28 and 13.
    std::string record(static_cast<std::size_t>(czp_layout.record_length), ' ');
    record.replace(0, 5, row[0]);
    record.replace(5, 2, row[1]);
    record.replace(7, std::min<std::size_t>(row[2].size(), 28), row[2], 0, 28);
    record.replace(35, std::min<std::size_t>(row[3].size(), 13), row[3], 0, 13);
    czp += record;
  }
  (*files)["czp.dat"] = czp;
  return true;
}

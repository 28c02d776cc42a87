/*
 * Parses the two delimited place files into rows and fills in missing coordinates. Both readers
 * hand a row callback to one line walker, which splits the line, checks the column count and puts
 * the line number before whatever complaint the callback returns. The first complaint ends the
 * read, and the rows gathered so far are dropped. Filling in coordinates is a separate later step
 * on the ZIPs read.
 */
#include "tools/refgen/public_places.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// Splits one line at `separator`; a CR before the end is dropped.
std::vector<std::string_view> split(std::string_view line, char separator) {
  // Without this the last field of a CRLF line would keep the CR, and an empty longitude would
  // look filled in.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> fields;
  // N separators give N + 1 fields, empty ones included, so a row ending in ",,," still has all
  // its columns. Quotes have no special meaning.
  for (;;) {
    const std::size_t at = line.find(separator);
    fields.push_back(line.substr(0, at));
    if (at == std::string_view::npos) break;
    line.remove_prefix(at + 1);
  }
  return fields;
}

// Calls `row(line_number, fields)` for each data line after the header;
// stops at the first that returns an error text.
template <typename Row>
std::string each_row(std::string_view text, char separator, std::size_t columns, Row row) {
  int number = 0;
  bool header = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Skipped lines are already counted, so reported numbers match the file. The test comes before
    // the header test, which lets comments stand above the header.
    if (line.empty() || line == "\r" || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    const std::vector<std::string_view> fields = split(line, separator);
    std::string why;
    if (fields.size() != columns) {
      why = std::to_string(fields.size()) + " columns where " + std::to_string(columns) + " are expected";
    } else {
      why = row(fields);
    }
    if (!why.empty()) return "line " + std::to_string(number) + ": " + why;
  }
  return "";
}

// The whole field must be a number: "40x" fails because parsing stops before the end. from_chars
// also accepts "inf" and "nan", which the last two tests turn away. `*out` may be changed even
// when the result is false.
bool parse_degrees(std::string_view text, double limit, double* out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && std::isfinite(*out) && std::fabs(*out) <= limit;
}

bool is_state_code(std::string_view s) {
  return s.size() == 2 && std::isupper(static_cast<unsigned char>(s[0])) && std::isupper(static_cast<unsigned char>(s[1]));
}

}  // namespace

std::string postal_text(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char raw : text) {
    // The character functions need an unsigned value; a negative char would be undefined
    // behaviour.
    const auto c = static_cast<unsigned char>(raw);
    const bool kept = std::isalnum(c) != 0 || raw == '\'' || raw == '-' || raw == '&';
    if (c < 0x80 && kept) {
      // A blank is only remembered until the next kept character, so runs collapse to one and
      // leading or trailing blanks never reach the output.
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out += static_cast<char>(std::toupper(c));
    } else {
      blank = true;
    }
  }
  return out;
}

std::optional<std::vector<place_zip>> read_zip_places(std::string_view text, std::string& error) {
  std::vector<place_zip> zips;
  std::set<std::string> seen;
  // The lambda's checks run in order and the first failure is the one reported. On success
  // each_row returns an empty text, which also clears any old `error`.
  error = each_row(text, ',', 7, [&](const std::vector<std::string_view>& f) -> std::string {
    place_zip z;
    z.zip = std::string(f[0]);
    if (z.zip.size() != 5 || z.zip.find_first_not_of("0123456789") != std::string::npos) {
      return "the ZIP \"" + z.zip + "\" is not 5 digits";
    }
    if (!seen.insert(z.zip).second) return "the ZIP " + z.zip + " is given twice";
    z.city = postal_text(f[1]);
    z.state = std::string(f[2]);
    z.county = postal_text(f[3]);
    if (z.city.empty()) return "the ZIP " + z.zip + " has no city";
    if (!is_state_code(z.state)) return "the state \"" + z.state + "\" is not a 2-letter code";
    // Both empty is allowed and leaves the ZIP unlocated; exactly one empty is an error.
    if (f[5].empty() != f[6].empty()) return "the ZIP " + z.zip + " has only one of latitude and longitude";
    if (!f[5].empty()) {
      if (!parse_degrees(f[5], 90, &z.lat) || !parse_degrees(f[6], 180, &z.lon)) {
        return "the ZIP " + z.zip + " has coordinates that are not degrees";
      }
      z.located = true;
    }
    zips.push_back(std::move(z));
    return "";
  });
  if (!error.empty()) return std::nullopt;
  return zips;
}

std::optional<std::vector<place_alias>> read_city_aliases(std::string_view text, std::string& error) {
  std::vector<place_alias> aliases;
  error = each_row(text, '|', 5, [&](const std::vector<std::string_view>& f) -> std::string {
    place_alias a{postal_text(f[0]), std::string(f[1]), postal_text(f[3]), postal_text(f[4])};
    if (!is_state_code(a.state)) return "the state \"" + a.state + "\" is not a 2-letter code";
    if (a.city.empty() || a.alias.empty()) return "a city or alias is empty";
    aliases.push_back(std::move(a));
    return "";
  });
  if (!error.empty()) return std::nullopt;
  return aliases;
}

int place_unlocated_zips(std::vector<place_zip>& zips) {
  struct centre {
    double lat = 0, lon = 0;
    int n = 0;
  };
  // Sums are taken over the ZIPs located on entry, before any is placed, so a computed centre
  // never feeds another and row order does not matter.
  std::map<std::pair<std::string, std::string>, centre> cities, counties;
  for (const place_zip& z : zips) {
    if (!z.located) continue;
    for (centre* c : {&cities[{z.state, z.city}], &counties[{z.state, z.county}]}) {
      c->lat += z.lat;
      c->lon += z.lon;
      ++c->n;
    }
  }
  int placed = 0;
  for (place_zip& z : zips) {
    if (z.located) continue;
    // The city is tried first and the break keeps the county from overriding it. Latitudes 40 and
    // 42 give 41.
    for (const auto* group : {&cities, &counties}) {
      const auto it = group->find({z.state, group == &cities ? z.city : z.county});
      if (it == group->end() || it->second.n == 0) continue;
      z.lat = it->second.lat / it->second.n;
      z.lon = it->second.lon / it->second.n;
      z.located = true;
      ++placed;
      break;
    }
  }
  return placed;
}

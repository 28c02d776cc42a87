/*
 * Reads the truth's rows once in the constructor and files them into sorted maps and sets; every
 * later query is a lookup that changes nothing. Text keys join their parts with '|', and the same
 * helpers build them for filling and for asking, so both sides must change together. Rows are kept
 * as pointers into the caller's vector, not as copies.
 */
#include "tools/perturb/street_index.h"

#include <algorithm>

namespace {

bool names_street(const truth_line& t) { return t.type == 'S' || t.type == 'H' || t.type == 'F'; }

std::string city_key(const std::string& city, const std::string& state) { return city + "|" + state; }

// The hundred-block and side of a primary number ("123" -> 1 * 2 + 1), or
// -1 for a number without leading digits.
long block_of(const std::string& primary) {
  long number = -1;
  for (const char c : primary) {
    // Ends at the first non-digit, so "12B" counts as 12. The size test keeps number at 1000000009
    // or less, which fits even a 32-bit long.
    if (c < '0' || c > '9' || number > 100000000) break;
    number = (number < 0 ? 0 : number * 10) + (c - '0');
  }
  return number < 0 ? -1 : number / 100 * 2 + number % 2;
}

std::string building_key(const truth_line& t) {
  return t.zip + "|" + t.primary + "|" + t.predir + "|" + t.street + "|" + t.suffix + "|" + t.postdir;
}

template <typename Map>
const typename Map::mapped_type& find_or_empty(const Map& map, const std::string& key) {
  // A miss returns a reference to this shared empty value, which outlives the call, and the map
  // gains no entry.
  static const typename Map::mapped_type empty;
  const auto it = map.find(key);
  return it == map.end() ? empty : it->second;
}

}  // namespace

street_name street_of(const truth_line& t) {
  return {t.predir, t.street, t.suffix, t.postdir, t.urbanization, t.zip};
}

street_index::street_index(const std::vector<truth_row>& rows) {
  std::set<street_name> seen;
  for (const truth_row& row : rows) {
    const truth_line& t = row.t;
    // Done before the type filter, so a city with nothing but PO boxes is still a postal city.
    city_zips_[city_key(t.city, t.state)].insert(t.zip);
    if (t.type == 'P' || t.type == 'R') box_sections_.insert(t.zip + "|" + t.street);
    // emplace keeps the first row of a key and ignores later ones.
    if (t.type == 'P' && t.kind == "point") boxes_.emplace(t.zip, &row);
    if (!names_street(t)) continue;
    if (t.kind == "default") defaults_.emplace(building_key(t), &row);
    if (t.type == 'H' && !t.secondary.empty()) units_[building_key(t)].insert(t.secondary);
    street_name s = street_of(t);
    if (const long block = block_of(t.primary); block >= 0) blocks_[s].insert(block);
    // Lines with DPV letter N still entered their block above, so reaches can be true where
    // has_number is false.
    if (t.dpv != 'N') numbers_[s].insert(t.primary);
    // Must follow the block and number steps: those gather from every row of a street, the lists
    // below take it once.
    if (!seen.insert(s).second) continue;
    by_zip_[t.zip].push_back(s);
    by_city_[city_key(t.city, t.state)].push_back(std::move(s));
  }
}

const std::vector<street_name>& street_index::zip_streets(const std::string& zip) const {
  return find_or_empty(by_zip_, zip);
}

const std::vector<street_name>& street_index::city_streets(const std::string& city, const std::string& state) const {
  return find_or_empty(by_city_, city_key(city, state));
}

const std::set<std::string>& street_index::city_zips(const std::string& city, const std::string& state) const {
  return find_or_empty(city_zips_, city_key(city, state));
}

bool street_index::is_postal_city(const std::string& city, const std::string& state) const {
  return city_zips_.count(city_key(city, state)) != 0;
}

const truth_row* street_index::building_default(const truth_line& t) const {
  const auto it = defaults_.find(building_key(t));
  return it == defaults_.end() ? nullptr : it->second;
}

const std::set<std::string>& street_index::building_units(const truth_line& t) const {
  return find_or_empty(units_, building_key(t));
}

bool street_index::reaches(const street_name& s, const std::string& primary) const {
  const long block = block_of(primary);
  // Decided before the street is looked up, so it holds for an unknown street too.
  if (block < 0) return true;
  const auto it = blocks_.find(s);
  return it != blocks_.end() && it->second.count(block) != 0;
}

bool street_index::has_number(const street_name& s, const std::string& primary) const {
  const auto it = numbers_.find(s);
  return it != numbers_.end() && it->second.count(primary) != 0;
}

bool street_index::has_box_section(const std::string& zip, const std::string& street) const {
  return box_sections_.count(zip + "|" + street) != 0;
}

const truth_row* street_index::zip_box(const std::string& zip) const {
  const auto it = boxes_.find(zip);
  return it == boxes_.end() ? nullptr : it->second;
}

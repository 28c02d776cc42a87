/*
 * Checks the references between the universe's LACSLink lists, copies the lists into the writer's
 * data set and queues a callback that writes them later. The fault functions return a reason or an
 * empty string; check_all puts the list name and index before the first reason and stops. A failed
 * check returns before the copy, so the caller's list of writers stays as it was.
 */
#include "tools/refgen/lacs_files.h"

#include <algorithm>
#include <iterator>

#include "refdata/lacs_format.h"
#include "refdata/lacs_writer.h"

namespace lf = lacs_format;

namespace {

// Tests the exact length as well as the characters, so callers can cut fixed positions out of a
// text that passed.
bool digits(const std::string& text, std::size_t n) {
  return text.size() == n && text.find_first_not_of("0123456789") == std::string::npos;
}

bool universe_zip(const universe_zips& zips, const std::string& zip) {
  return digits(zip, 5) && zips.state_of(zip) != nullptr;
}

bool universe_zip4(const universe_zips& zips, const std::string& zip4) {
  // Only the first five digits are looked up: "100010001" asks for ZIP 10001. That the add-on 0001
  // exists is not checked here.
  return digits(zip4, 9) && zips.state_of(std::string_view(zip4).substr(0, 5)) != nullptr;
}

// What is wrong with a line, or "".
std::string line_fault(const universe& u, const universe_zips& zips, const u_lacs_line& l) {
  if (!universe_zip(zips, l.zip)) return "ZIP \"" + l.zip + "\" is not a ZIP of the universe";
  if (l.line.empty() || l.line.size() > static_cast<std::size_t>(lf::kKeyLineSize)) {
    return "the line must have 1 to 50 characters";
  }
  if (!digits(l.new_key, 11)) return "the new key \"" + l.new_key + "\" is not 11 digits";
  // Relies on the 11-digit check above. The key "10001000199" matches a record with ZIP+4
  // "100010001"; its last two digits play no part. The search walks the records once per line, so
  // its cost grows with lines times records.
  const auto same_zip4 = [&](const u_lacs_record& r) { return r.zip4 == l.new_key.substr(0, 9); };
  if (std::none_of(u.lacslink.records.begin(), u.lacslink.records.end(), same_zip4)) {
    return "no record has the ZIP+4 of the new key " + l.new_key;
  }
  // An empty secondary is valid and skips the search; any other value must equal a table entry
  // exactly.
  if (!l.secondary.empty() && std::find(std::begin(lacs_secondary_values), std::end(lacs_secondary_values),
                                        l.secondary) == std::end(lacs_secondary_values)) {
    return "\"" + l.secondary + "\" is not a LACSLink secondary value";
  }
  return "";
}

std::string record_fault(const universe& u, const universe_zips& zips, const u_lacs_record& r) {
  if (!universe_zip4(zips, r.zip4)) return "\"" + r.zip4 + "\" is not a ZIP+4 of a ZIP of the universe";
  // A record without an address needs no last line, so its last_line is not looked up.
  if (r.no_address) return "";
  const auto same_line = [&](const u_lacs_city& c) { return c.last_line == r.last_line; };
  if (std::none_of(u.lacslink.cities.begin(), u.lacslink.cities.end(), same_line)) {
    return "the last line number \"" + r.last_line + "\" is not in lacslink.cities";
  }
  return "";
}

// The flag is inverted, no_address becoming has_address. The other fields are copied as they are,
// even for a record without an address.
lacs_new_address record_of(const u_lacs_record& r) {
  lacs_new_address a;
  a.zip4 = r.zip4;
  a.has_address = !r.no_address;
  a.type = r.type;
  a.predir = r.predir;
  a.postdir = r.postdir;
  a.primary_low = r.primary_low;
  a.primary_high = r.primary_high;
  a.primary_parity = r.primary_parity;
  a.designator = r.designator;
  a.secondary_low = r.secondary_low;
  a.secondary_high = r.secondary_high;
  a.secondary_parity = r.secondary_parity;
  a.addon_low = r.addon_low;
  a.addon_high = r.addon_high;
  a.suffix = r.suffix;
  a.street = r.street;
  a.last_line = r.last_line;
  a.route = r.route;
  return a;
}

// Checks each entry of a list; false with error naming the first at fault.
template <typename T, typename Fault>
bool check_all(const std::vector<T>& items, const char* list, Fault fault, std::string& error) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string why = fault(items[i]);
    if (!why.empty()) {
      error = std::string("lacslink.") + list + "[" + std::to_string(i) + "]: " + why;
      return false;
    }
  }
  return true;
}

}  // namespace

bool add_lacs_files(const universe& u, std::vector<data_writer>& writers, std::string& error) {
  const u_lacslink& l = u.lacslink;
  // Built once and captured by reference in the checks below, which all run before this function
  // returns.
  const universe_zips zips(u);
  const auto zip4_fault = [&](const std::string& zip4) {
    return universe_zip4(zips, zip4) ? std::string() : "\"" + zip4 + "\" is not a ZIP+4 of a ZIP of the universe";
  };
  // The && chain stops at the first list with a fault, so error is not overwritten by a later one.
  // Reordering the calls changes which fault is reported for a description with several.
  const bool ok =
      check_all(
          l.lines, "lines", [&](const u_lacs_line& x) { return line_fault(u, zips, x); }, error) &&
      check_all(
          l.records, "records", [&](const u_lacs_record& x) { return record_fault(u, zips, x); }, error) &&
      check_all(
          l.sides, "sides", [&](const u_lacs_side& x) { return zip4_fault(x.zip4); }, error) &&
      check_all(
          l.streets, "streets",
          [&](const u_lacs_street& x) {
            return universe_zip(zips, x.zip) ? std::string() : "ZIP \"" + x.zip + "\" is not a ZIP of the universe";
          },
          error) &&
      check_all(
          l.urbanizations, "urbanizations", [&](const u_lacs_urbanization& x) { return zip4_fault(x.zip4); }, error);
  if (!ok) return false;

  lacs_data_set data;
  // These brace lists fill the writer's structs by position, so they must follow the order of the
  // members there.
  for (const u_lacs_line& x : l.lines) data.lines.push_back({x.zip, x.line, x.new_key, x.secondary});
  for (const u_lacs_record& x : l.records) data.records.push_back(record_of(x));
  for (const u_lacs_city& x : l.cities) data.cities.push_back({x.last_line, x.state, x.city});
  for (const u_lacs_side& x : l.sides) data.sides.push_back({x.zip4, x.side});
  for (const u_lacs_street& x : l.streets) {
    data.streets.push_back({x.zip, x.name.predir, x.name.name, x.name.suffix, x.name.postdir});
  }
  for (const u_lacs_urbanization& x : l.urbanizations) data.urbanizations.push_back({x.zip4, x.name});
  writers.push_back(
      {data_folder::lacslink, lf::kSubfolder, "LACSLink",
       [data](const std::string& folder, std::string* why) { return lacs_write_files(folder, data, why); }});
  return true;
}

// The truth's streets per ZIP and per city, and its buildings, for the
// expectation rules of perturb (README.md beside this file).
//
// A street is one name of a ZIP: directionals, name, suffix and
// urbanization; only street-like records (types S, H and F) name streets.
// A building is the address of a highrise default (kind "default") and
// the units of its points.
//
// Thread-safety: built once; afterwards only read, from any thread.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/perturb/truth_file.h"

struct street_name {
  std::string predir, name, suffix, postdir, urbanization, zip;
  auto operator<=>(const street_name&) const = default;
};

// The street of a truth line (its zip included).
street_name street_of(const truth_line& t);

class street_index {
 public:
  // rows must outlive the index (building_default points into them).
  explicit street_index(const std::vector<truth_row>& rows);

  // The distinct streets of a ZIP, of a city of a state (every ZIP of it).
  const std::vector<street_name>& zip_streets(const std::string& zip) const;
  const std::vector<street_name>& city_streets(const std::string& city, const std::string& state) const;
  // The ZIPs of a city of a state.
  const std::set<std::string>& city_zips(const std::string& city, const std::string& state) const;
  // True when `city` is a postal city of `state` in the truth.
  bool is_postal_city(const std::string& city, const std::string& state) const;

  // The default of the building of a highrise line (same ZIP, number and
  // street), or nullptr when the truth has none.
  const truth_row* building_default(const truth_line& t) const;
  // The unit numbers of the building's points.
  const std::set<std::string>& building_units(const truth_line& t) const;

  // True when the street has an address of the truth in the hundred-block
  // of `primary` on its side (even or odd): the street's ranges reach the
  // number. A number without leading digits reaches every street.
  bool reaches(const street_name& s, const std::string& primary) const;
  // True when the ZIP has lines of the PO box section or rural route
  // `street` ("PO BOX", "RR 1", "HC 2").
  bool has_box_section(const std::string& zip, const std::string& street) const;

  // True when the truth has a delivery point of the street (a line whose
  // DPV letter is not N) at exactly this number.
  bool has_number(const street_name& s, const std::string& primary) const;

  // The first PO box point of the ZIP in the truth, or nullptr.
  const truth_row* zip_box(const std::string& zip) const;

 private:
  std::map<std::string, std::vector<street_name>> by_zip_, by_city_;
  std::map<std::string, std::set<std::string>> city_zips_;
  std::map<std::string, const truth_row*> defaults_;
  std::map<std::string, std::set<std::string>> units_;
  std::map<street_name, std::set<long>> blocks_;  // hundred-block * 2 + parity of each address
  std::set<std::string> box_sections_;  // "ZIP|PO BOX", "ZIP|RR 1"
  std::map<street_name, std::set<std::string>> numbers_;  // the primary numbers of each street's points
  std::map<std::string, const truth_row*> boxes_;         // the first PO box point of each ZIP
};

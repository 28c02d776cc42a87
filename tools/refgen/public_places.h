// The public files that give a generated universe its real places
// (../shared/data/README.md): the ZIP list us-zipcodes.csv and the city
// aliases us-cities-aliases.csv.
//
// us-zipcodes.csv, comma-separated, one header line:
//
// | column    | holds                                  | kept as            |
// |-----------|----------------------------------------|--------------------|
// | code      | 5-digit ZIP                            | zip                |
// | city      | city name, mixed case                  | city (postal_text) |
// | state     | 2-letter state code                    | state              |
// | county    | county name                            | county             |
// | area_code | telephone area codes                   | not read           |
// | lat, lon  | decimal degrees; both empty: unknown   | lat, lon, located  |
//
// us-cities-aliases.csv, '|'-separated, one header line: city, state
// code, state name, county, alias (Puerto Rico urbanizations written
// "URB ...").
//
// Lines beginning with '#' are comments (the checked-in excerpts carry
// their source and licence there); empty lines are skipped. Any other line
// that does not hold its columns is refused with its line number.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct place_zip {
  std::string zip;     // 5 digits
  std::string city;    // upper-case ASCII
  std::string state;   // 2 letters
  std::string county;  // upper-case ASCII
  double lat = 0, lon = 0;
  bool located = false;  // the file gave coordinates
};

struct place_alias {
  std::string city, state, county, alias;  // upper-case ASCII
};

// The file names under a places folder.
inline constexpr const char* kZipPlacesFile = "us-zipcodes.csv";
inline constexpr const char* kAliasPlacesFile = "us-cities-aliases.csv";

// A text as the reference data write it: upper-case ASCII letters, digits
// and blanks; an apostrophe, hyphen or ampersand is kept ("LINCOLN'S NEW
// SALEM"), any other character becomes a blank; blanks are collapsed and
// trimmed.
std::string postal_text(std::string_view text);

// Reads us-zipcodes.csv. Returns the ZIPs in file order, or nothing with
// `error` naming the line ("line 12: the ZIP \"1234\" is not 5 digits").
// A ZIP given twice is refused.
std::optional<std::vector<place_zip>> read_zip_places(std::string_view text, std::string& error);

// Reads us-cities-aliases.csv. Returns the rows in file order, or nothing
// with `error` naming the line.
std::optional<std::vector<place_alias>> read_city_aliases(std::string_view text, std::string& error);

// Gives each ZIP without coordinates the centre (mean) of the located ZIPs
// of its city and state, else of its county and state; a ZIP with neither
// stays unlocated. Returns how many were placed.
int place_unlocated_zips(std::vector<place_zip>& zips);

// Writing the LACSLink files (lacs_format.h) from plain records, for the
// reference-data generator and the tests.
//
// The writer builds the packed text tables from the texts the records use
// (each text once), encodes the records in mixed radix, sorts every table
// as the readers search it, and builds the hashed index with the collision
// rule of lacs_format.h, sizing its tables to a power of two for the lines
// they hold.
//
// Thread-safety: pure functions over their arguments; any thread.
#pragma once

#include <string>
#include <vector>

// A line of the hashed index: an old address line and the new address it
// leads to.
struct lacs_index_line {
  std::string zip;        // 5 digits: the ZIP code of the key
  std::string line;       // the old address line, at most 50 characters
  std::string new_key;    // 11 digits: ZIP, add-on and delivery point of the new address
  std::string secondary;  // a value of lacs_secondary_values, or empty
};

// A record of llk_rv9.esd. Texts are of the packed alphabet (blank, '-',
// '.', '/', digits, upper-case letters) and at most their field's width.
struct lacs_new_address {
  std::string zip4;                                       // 9 digits: the key
  bool has_address = true;                                // false: a record without a new address (A, B, C all 0)
  char type = 'S';                                        // F, G, H, P, R or S
  std::string predir, postdir;                            // E, N, NE, NW, S, SE, SW, W or empty
  std::string primary_low, primary_high, primary_parity;  // parity B, E, O or empty
  std::string designator;
  std::string secondary_low, secondary_high, secondary_parity;
  std::string addon_low, addon_high;  // 4 digits, or empty for 0
  std::string suffix;
  std::string street;
  std::string last_line;  // at most 6 characters, kept as they are
  std::string route;      // at most 4 characters, kept as they are
};

struct lacs_city_row {
  std::string last_line;  // at most 6 characters
  std::string state;      // 2
  std::string city;       // at most 13
};

struct lacs_side_row {
  std::string zip4;  // 9 digits
  char side = 'L';   // 'L' or 'R'
};

struct lacs_street_row {
  std::string zip;  // 5 digits
  std::string predir, name, suffix, postdir;
};

struct lacs_urbanization_row {
  std::string zip4;  // 9 digits
  std::string name;  // at most 28 characters
};

struct lacs_data_set {
  std::vector<lacs_index_line> lines;
  std::vector<lacs_new_address> records;
  std::vector<lacs_city_row> cities;
  std::vector<lacs_side_row> sides;
  std::vector<lacs_street_row> streets;
  std::vector<lacs_urbanization_row> urbanizations;
};

// Writes the twelve tables and the seven hashed files into folder (the
// "lacs" subfolder of the LACSLink folder; it must exist). Returns false
// with *error set when a record cannot be encoded or a file written.
[[nodiscard]] bool lacs_write_files(const std::string& folder, const lacs_data_set& data, std::string* error);

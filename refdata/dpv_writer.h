// Writing the DPV files (dpv_format.h) from plain records, for the
// reference-data generator and the tests.
//
// A point is given in the fields that dpv_lookup receives (the ZIP+4 and
// the primary, designator and secondary texts, each cut to its field) and
// is keyed under its own ZIP+4: the replacement lists map other ZIP+4s onto
// it, they are not applied to the points. Each bit table is sized to a
// power of two for the keys it holds (hashed_table_size_for); the full
// main table is always 2^29 bytes, written as a sparse file.
//
// Thread-safety: pure functions over their arguments; any thread.
#pragma once

#include <string>
#include <vector>

#include "refdata/dpv_key.h"

struct dpv_point {
  std::string zip4;  // 9 digits
  std::string primary;
  std::string designator;
  std::string secondary;
  bool cmra = false;
  bool vacant = false;
  bool no_stat = false;
};

struct dpv_data {
  std::vector<dpv_point> points;
  std::vector<dpv_replacement> replacements;  // any order; each ZIP+4 once, add-ons 0 to 9999
  std::vector<int> sections;                  // sections (0 to 99) to write even when they hold no point
};

// Writes into folder the fixed tables, and either hsa.z<nn> and lcd.z<nn>
// of every section that is listed or holds a point or a replacement, or
// (full_table) hsa.z00 of 2^29 bytes and the lcd.z<nn> of those sections.
// Returns false with *error set when a record cannot be written (a ZIP+4
// that is not 9 digits, a replacement out of range or given twice) or a
// file cannot be written.
[[nodiscard]] bool dpv_write_files(const std::string& folder, const dpv_data& data, bool full_table,
                                   std::string* error);

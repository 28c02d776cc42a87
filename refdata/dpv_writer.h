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

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/sha256.h"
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

class hashed_table_image;

// Builds the same files as dpv_write_files from points given one at a
// time, for data generated in parts: it holds the bit tables, not the
// points. With the full table, its 2^29 bytes take each point's bits at
// once (only the touched pages cost memory); by section, each point's
// 20-byte digest waits until write(), since a section's table is sized by
// its count; so do the digests of CMRA, vacant and no-stat points.
//
// Thread-safety: a builder belongs to one thread.
class dpv_files_builder {
 public:
  explicit dpv_files_builder(bool full_table);
  ~dpv_files_builder();

  // A section (0 to 99) to write even when it holds no point. Returns
  // false with *error set when it is out of range.
  [[nodiscard]] bool add_section(int section, std::string* error);
  // Returns false with *error set, adding nothing, when the point has no
  // key (a ZIP+4 that is not 9 digits, a secondary that begins with a blank).
  [[nodiscard]] bool add_point(const dpv_point& p, std::string* error);
  // Checked by write(): each ZIP+4 once, in range.
  void add_replacement(const dpv_replacement& r);

  // Writes the files into folder, as dpv_write_files does.
  [[nodiscard]] bool write(const std::string& folder, std::string* error) const;

 private:
  using dpv_digest = std::array<uint8_t, kSha20Size>;
  std::unique_ptr<hashed_table_image> full_;                // full table only
  std::map<int, std::vector<dpv_digest>> by_section_;        // every section; digests only by section
  std::vector<dpv_digest> cmra_, vacant_, no_stat_;
  std::vector<dpv_replacement> replacements_;
};

// Writes into folder the fixed tables, and either hsa.z<nn> and lcd.z<nn>
// of every section that is listed or holds a point or a replacement, or
// (full_table) hsa.z00 of 2^29 bytes and the lcd.z<nn> of those sections.
// Returns false with *error set when a record cannot be written (a ZIP+4
// that is not 9 digits, a replacement out of range or given twice) or a
// file cannot be written.
[[nodiscard]] bool dpv_write_files(const std::string& folder, const dpv_data& data, bool full_table,
                                   std::string* error);

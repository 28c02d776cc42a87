// Writing the RDI tables (rdi_format.h), for the reference-data generator
// and the tests. Both files have their fixed sizes and are written sparse.
//
// Thread-safety: pure functions over their arguments; any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

class hashed_table_image;

// A point that is not residential.
struct rdi_business {
  std::string zip4;            // 9 digits
  std::string delivery_point;  // two digits; empty: every point of the ZIP+4 (rts.hs9)
};

// Builds the two tables from rows given one at a time (48 MiB, of which
// only the touched pages cost memory), for data generated in parts.
//
// Thread-safety: a builder belongs to one thread.
class rdi_tables_builder {
 public:
  rdi_tables_builder();
  ~rdi_tables_builder();
  // Returns false with *error set, adding nothing, when the row is malformed.
  [[nodiscard]] bool add(const rdi_business& r, std::string* error);
  // Writes "rts.hs9" and "rts.hs11" into folder.
  [[nodiscard]] bool write(const std::string& folder, std::string* error) const;

 private:
  std::unique_ptr<hashed_table_image> zip4_table_, point_table_;
};

// Writes "rts.hs9" and "rts.hs11" into folder. Returns false with *error
// set when a row is malformed or a file cannot be written.
[[nodiscard]] bool rdi_write_files(const std::string& folder, const std::vector<rdi_business>& rows,
                                   std::string* error);

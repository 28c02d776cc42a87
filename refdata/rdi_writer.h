// Writing the RDI tables (rdi_format.h), for the reference-data generator
// and the tests. Both files have their fixed sizes and are written sparse.
//
// Thread-safety: pure functions over their arguments; any thread.
#pragma once

#include <string>
#include <vector>

// A point that is not residential.
struct rdi_business {
  std::string zip4;            // 9 digits
  std::string delivery_point;  // two digits; empty: every point of the ZIP+4 (rts.hs9)
};

// Writes "rts.hs9" and "rts.hs11" into folder. Returns false with *error
// set when a row is malformed or a file cannot be written.
[[nodiscard]] bool rdi_write_files(const std::string& folder, const std::vector<rdi_business>& rows,
                                   std::string* error);

// The RDI tables of a universe (refdata/rdi_format.h, written by
// refdata/rdi_writer.h) in the dpv folder: "rts.hs9" with the ZIP+4s of
// `rdi_business` given without a delivery point (every point of them a
// business), "rts.hs11" with the points given with one. Every other point
// is residential. Both tables have their fixed sizes (48 MiB together) and
// are written sparse.
//
// Description checks: a ZIP+4 of 9 digits whose ZIP is in the universe;
// a delivery point of two digits or none.
//
// Thread-safety: pure; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "refdata/rdi_writer.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/universe.h"

// The tables of a universe whose business points come in parts, with the
// checks of add_rdi_files; it holds the two tables, not the rows. Only the
// universe's states' ZIPs are read, and it must outlive the builder.
class universe_rdi_files {
 public:
  explicit universe_rdi_files(const universe& u);
  // False with error naming the row at fault, numbered over every call.
  bool add(const std::vector<u_rdi_business>& rows, std::string& error);
  // The writer of the tables, sharing the tables built so far.
  data_writer writer() const;

 private:
  universe_zips zips_;
  std::shared_ptr<rdi_tables_builder> builder_;
  int64_t rows_ = 0;
};

// Checks the universe's `rdi_business` and appends the writer of the two
// tables. Returns false with error naming the entry at fault
// ("rdi_business[1]: ...").
bool add_rdi_files(const universe& u, std::vector<data_writer>& writers, std::string& error);

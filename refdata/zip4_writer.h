// Writing ZIP+4 files (the reference-data generator builds its test data
// with it).
//
// The writer takes records in the form the reader decodes them to
// (zip4_record) and chooses the smallest encoding that decodes to the same
// record (zip4_format.h): the range form by the size of the numbers (text
// when the record says so), the route type only where it is not the
// kind's default, the kept previous route where a record repeats it, the
// widths of the header fields by the block's size. The fields of a record
// must be consistent: "-DR-" exactly for a numeric low or high of 0; a
// parity that is 'B' or the low's; in kind 1 the add-on high either that
// of one add-on a box number or any 16-bit word; route "%c%03d", or the
// special route of a special record; an empty route only for kind-2
// records that take the caller's route, or for records at the start of a
// block of another kind. A record that cannot be encoded is refused with a
// message. A block that lookups ask for default hits (its offset passed
// negated, as for the default secondaries of `hgr_N.def`) must not lie at
// offset 0, which has no negative: put another block first.
//
// Thread-safety: a writer belongs to one thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "refdata/zip4_record.h"

class zip4_file_writer {
 public:
  // Appends one block of `kind` (0 to 3) holding records (1 to 65536).
  // Returns its offset in the file (the `rng` of the rows that point at
  // it), or -1 with *error set when the block cannot be encoded; the file
  // is then unchanged.
  int64_t add_block(int kind, std::span<const zip4_record> records, std::string* error);

  // The file so far.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Writes the file at path. Returns false with *error set when it cannot.
  [[nodiscard]] bool write(const std::string& path, std::string* error) const;

 private:
  std::vector<uint8_t> bytes_;
};

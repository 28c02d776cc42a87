// Building hashed tables (dpv_hashed_table.h) for the reference-data
// generator and the tests.
//
// A table being built is one zero-filled buffer of its size, taken from the
// system as untouched zero pages, so the fixed large tables (the 512 MiB
// full DPV table, the 32 MiB and 16 MiB RDI tables) cost memory only for
// the pages their keys touch; write() leaves runs of zero bytes as holes
// of a sparse file where the file system allows. (A map of the nonzero
// bytes cost some 50 bytes a byte set: gigabytes, and minutes, for the
// millions of points of a state.)
//
// Thread-safety: an image belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/sha256.h"

// The size of a bit table for `rows` keys: the smallest power of two of at
// least 8 bytes a key (64 bits a key keep false hits below one in 10^8 with
// nine probes), and at least 64 bytes.
uint64_t hashed_table_size_for(std::size_t rows);

class hashed_table_image {
 public:
  // size: a nonzero power of two (anything else is raised to the next one).
  // Throws std::bad_alloc when the buffer cannot be had.
  explicit hashed_table_image(uint64_t size);

  uint64_t size() const { return size_; }
  uint64_t mask() const { return size_ - 1; }

  // Sets the nine probe bits of a digest.
  void set_bits(const uint8_t digest[kSha20Size]);
  // The byte at (index AND mask); 0 when never set.
  uint8_t byte(uint64_t index) const;
  void set_byte(uint64_t index, uint8_t value);

  // Writes the table at path (every byte, zeros as holes). Returns false
  // with *error set when the file cannot be written.
  [[nodiscard]] bool write(const std::string& path, std::string* error) const;

 private:
  struct free_bytes {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  uint64_t size_;
  std::unique_ptr<uint8_t, free_bytes> bytes_;  // size_ bytes
};

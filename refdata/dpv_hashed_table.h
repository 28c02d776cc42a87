// Hashed tables: the bit tables of the DPV, RDI and LACSLink data and the
// byte tables of the LACSLink index.
//
// A hashed table is a file whose size is a nonzero power of two; an index
// into it is taken AND (size - 1), the table's mask. A file of any other
// size, an empty one included, is refused when it is loaded.
//
// Bit table probe. A key's 20-byte digest D (sha20, common/sha256.h) gives
// nine probe words, the 32-bit big-endian words that start at the bytes 0,
// 2, 4, ..., 16 of D:
//
// | probe  | word w        | selects                                               |
// |--------|---------------|-------------------------------------------------------|
// | 0 to 8 | D[2i..2i + 3] | byte (w AND mask) of the table, bit 0x80 >> (w >> 29) |
//
// The key is in the table when all nine bits are set. (The RDI tables'
// index formulas are this probe with their sizes' masks.)
//
// A table is held whole in memory (memory mode) or left open and read one
// byte at a time (file mode). File mode reads with positioned reads, which
// name their own offset, so any number of threads may read one table at
// once without a lock.
//
// Ownership and threads: a hashed_table owns its image or descriptor.
// Loading and releasing run on one thread while no other reads the table;
// between them any thread may read it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/sha256.h"

constexpr int kHashedProbes = 9;

struct hashed_table {
  int fd = -1;                       // file mode: the open file
  std::unique_ptr<uint8_t[]> image;  // memory mode: the whole file
  uint64_t size = 0;
  uint64_t mask = 0;  // size - 1
  std::string path;   // the file loaded (for log entries)

  bool loaded() const { return fd >= 0 || image != nullptr; }
};

// The step at which loading a table failed.
enum class hashed_load_failure {
  none,
  open,       // the file cannot be opened
  size,       // its size cannot be read
  bad_size,   // its size is 0, not a power of two, or not the size required
  no_memory,  // memory mode: no memory for the image
  read,       // memory mode: reading the image failed or ended early
};

// Loads `name` from `folder`, finding the name whatever its letter case,
// into *t (which must not hold a table). required_size 0 accepts any
// nonzero power of two, another value only that size. In memory mode the
// file is read whole and closed. On failure *t is left empty (t->path keeps
// the path tried, for the caller's log entry), *err holds the system error
// number (0 when there is none: a bad size, a file that ended early) and
// *file_size the size read (-1 before it was read).
[[nodiscard]] hashed_load_failure hashed_table_load(const std::string& folder, const std::string& name,
                                                    bool memory_mode, uint64_t required_size, hashed_table* t, int* err,
                                                    int64_t* file_size);

// Frees the image or closes the file; *t becomes empty. Returns false with
// errno set when closing the file failed (it is released either way).
bool hashed_table_release(hashed_table* t) noexcept;

// Results of reading a table byte (file mode can fail; memory mode cannot).
constexpr int kHashedReadOk = 0;
constexpr int kHashedPastEnd = -2;     // the file no longer holds the byte: it shrank since the load
constexpr int kHashedReadFailed = -3;  // the read failed; errno is set

// Reads the byte at (index AND mask) into *out. Returns a kHashed* code.
// The table must be loaded.
[[nodiscard]] int hashed_table_byte(const hashed_table& t, uint64_t index, uint8_t* out) noexcept;

// Probe word i (0 to 8) of a digest.
inline uint32_t hashed_probe_word(const uint8_t digest[kSha20Size], int i) {
  const uint8_t* p = digest + 2 * i;
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// The byte index and bit of probe word w in a table of mask `mask`.
inline uint64_t hashed_probe_index(uint32_t w, uint64_t mask) { return w & mask; }
inline uint8_t hashed_probe_bit(uint32_t w) { return static_cast<uint8_t>(0x80u >> (w >> 29)); }

// Probes a bit table with a digest: 1 when all nine bits are set, 0 when
// one is not (the probe stops at the first bit missing), or a negative
// kHashed* code of the byte read that failed.
[[nodiscard]] int hashed_table_probe(const hashed_table& t, const uint8_t digest[kSha20Size]) noexcept;

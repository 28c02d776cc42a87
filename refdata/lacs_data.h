// The LACSLink data of the process: loading the twelve tables and the
// hashed index (lacs_format.h), and reading them.
//
// OpenRestrictedSvcs calls the three opens, in the order lax_cln_open,
// lax_hsl_open, lax_rv9_open; lax_close releases everything. Packed text
// is unpacked, and numbers turned native, once, at load. The hashed tables
// are held in memory with the LACSLink memory option (bit 4 of
// Z4_DPV_CACHE), else left open and read a byte at a time with positioned
// reads.
//
// Failure codes: lax_rv9_open gives -(10(k - 1) + step) for table k (1 to
// 8, lacs_format.h), lax_cln_open -(base + step) with base 0, 30, 40, 50
// for llk_cln.dat, llk_leftrite.txt, llk_strname.txt, llk_urbx.lst; the
// steps are below. (Files are read with positioned reads, which have no
// seek that could fail: the steps "seek to start" (5) and "size" (3) of the
// original are not given.) Each open logs its failure with NUVLogErr under
// "fx()" (lax_cln_open, lax_hsl_open) or "lax_rv9_open()": open, size and
// read failures with the system error number as code, the message with
// the path and the error's text; the others with the returned code. A
// failed open releases what it loaded itself.
//
// Ownership and threads: the opens and lax_close run on the starting
// thread while no other thread reads the tables; between them any thread
// may read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "refdata/dpv_hashed_table.h"
#include "refdata/lacs_format.h"

// Steps of a table load.
enum lax_load_step : int {
  kLaxStepOpen = 1,     // "FATAL: fopen() %s"
  kLaxStepSize = 2,     // "FATAL: fseek(END) %s": the size cannot be read
  kLaxStepMemory = 4,   // "FATAL: LAX_MALLOC(%d) for %s"
  kLaxStepRead = 6,     // "FATAL: fread() %s"
  kLaxStepCount = 7,    // the size is not a whole number of records (the record count message)
  kLaxStepDamaged = 8,  // the records break the rules of lacs_format.h ("FATAL: damaged %s")
};

// The code of table k (1 to 8) of lax_rv9_open at a step.
constexpr int lax_rv9_code(int k, int step) { return -(10 * (k - 1) + step); }
// The code of text table t (lacs_format::text_table) of lax_cln_open.
constexpr int lax_cln_code(int t, int step) { return -((t == 0 ? 0 : 20 + 10 * t) + step); }

// lax_hsl_open results.
enum lax_hsl_rc : int {
  kLaxHslOpenFailed = -1,  // llk.hsl cannot be opened; llk.hs n gives -(99 + n)
  kLaxHslNoMemory = -2,
  kLaxHslBadSize = -3,  // a size of 0 or not a power of two, or unreadable
  kLaxHslReadFailed = -16,
};
constexpr int lax_hs_open_code(int n) { return -(99 + n); }

// Loads llk_cln.dat, llk_leftrite.txt, llk_strname.txt and llk_urbx.lst.
// lax_dir: LAX_PATH (may end in "%v", replaced by data_version, and may be
// given in the original "C:\NUV\..." form). Returns 0 or a code.
[[nodiscard]] int lax_cln_open(const char* lax_dir, const char* data_version);

// Opens llk.hsl and llk.hs1 to llk.hs6; memory_mode reads each whole.
// Returns 0 or a lax_hsl_rc.
[[nodiscard]] int lax_hsl_open(const char* lax_dir, const char* data_version, bool memory_mode);

// Loads the eight packed tables. Returns 0 or a code.
[[nodiscard]] int lax_rv9_open(const char* lax_dir, const char* data_version);

// Releases every table; the memory counter becomes 0.
void lax_close();

// Bytes held in memory (the "lax" count of the cache report). Any thread.
int64_t lacs_memory_bytes();

// A new-address record of llk_rv9.esd, numbers native.
struct lacs_rv9_record {
  uint32_t key = 0;
  uint64_t a = 0;
  uint64_t b = 0;
  uint64_t c = 0;
};

// The records of llk_rv9.esd followed by the end record (key 999999999);
// empty when not loaded.
std::span<const lacs_rv9_record> lacs_rv9_records();

// The text of record `index` (1 = the first) of a packed text table, all
// its characters, NUL-terminated; null for index 0, an index past the
// table, or a table not loaded.
const char* lacs_packed_text(lacs_format::packed_table table, uint64_t index);

// The records of a text table: count records of record_size bytes.
struct lacs_text_view {
  const char* bytes = nullptr;
  std::size_t count = 0;
  int record_size = 0;
  const char* record(std::size_t i) const { return bytes + i * static_cast<std::size_t>(record_size); }
  // Binary search over the records, sorted on their first `width` bytes:
  // the first record not below key (count when none), and the record equal
  // to key on those bytes (null when none).
  std::size_t lower_bound(const char* key, std::size_t width) const;
  const char* find(const char* key, std::size_t width) const;
};
lacs_text_view lacs_text(lacs_format::text_table table);

// The hashed tables: llk.hsl, and llk.hs(n + 1) for n 0 to 5. Not loaded
// (loaded() false) before lax_hsl_open.
const hashed_table& lacs_presence_table();
const hashed_table& lacs_byte_table(int n);

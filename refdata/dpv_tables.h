// The DPV tables of the process: opening, closing, and the section a
// thread works in.
//
// dpv_open loads the three fixed bit tables, the main bit tables (by ZIP
// section, or the one full table) and the replacement lists of the served
// ZIP sections (dpv_format.h); dpv_tables_close releases them. Bit tables
// are held in memory in memory mode (bit 2 of Z4_DPV_CACHE), else left open
// and read a byte at a time; replacement lists are always in memory.
//
// Ownership and threads: dpv_open and dpv_tables_close run on the starting
// thread while no other thread looks up. Between them any thread may call
// dpv_select_section and read the tables it gives: each thread keeps its
// own current section, and file reads name their own offset.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "refdata/dpv_hashed_table.h"
#include "refdata/dpv_key.h"

// dpv_open results.
enum dpv_open_rc : int {
  kDpvOpenOk = 0,
  kDpvOpenFixedFailed = -1,    // "dpv open fixed failure"
  kDpvOpenSectionFailed = -2,  // "dpv open failure": a section's main table
  kDpvOpenFullFailed = -3,     // "dpv open failure": the full main table
  kDpvOpenListFailed = -4,     // "lcd open failure": a replacement list
};

// The fixed tables, and the codes of fixed_open for each: already open,
// open failure, no memory, short read (a table of a size that is not a
// nonzero power of two counts as a short read).
enum dpv_fixed_table : int { kDpvCmraTable = 0, kDpvVacantTable = 1, kDpvNoStatTable = 2 };
struct dpv_fixed_codes {
  int already_open, open_failed, no_memory, short_read;
};
constexpr dpv_fixed_codes kDpvFixedCodes[3] = {
    {-601, -602, -603, -604},  // dph.hsc
    {-609, -610, -611, -612},  // dph.hsv
    {-613, -614, -615, -616},  // dph.hsx
};

// hsa_open results.
enum hsa_open_rc : int {
  kHsaAlreadyOpen = -609,
  kHsaOpenFailed = -610,
  kHsaNoMemory = -611,
  kHsaShortRead = -612,
  kHsaBadSize = -613,  // full table not 2^29 bytes ("FULL_VERSION_MASK"), or a section's not a power of two
};

// hsa_close results.
enum hsa_close_rc : int { kHsaCloseNoneOpen = -1, kHsaCloseFailed = -2 };

// The section number of the full main table (hsa.z00 of 2^29 bytes).
constexpr int kDpvFullTable = -1;

struct dpv_open_options {
  const char* data_version = "";  // MMYY, put in place of a "%v" that ends the folder
  bool sections = true;           // limited_service_area: the main table comes by section
  bool memory_mode = false;       // bit 2 of Z4_DPV_CACHE
};

// Opens the DPV data of the folder dpv_dir (which may end in "%v" and may
// be given in the original "C:\NUV\..." form): fixed_open, then the main
// table of every served prefix (sections) or the full table, then the
// replacement list of every served prefix. Returns 0 or a dpv_open_rc,
// logged under "dpv_open()" (with the path for -2 to -4) after the failing
// step's own entry. A failure releases everything this call loaded; when
// the tables were open already (fixed_open's already-open codes) the open
// ones are kept.
[[nodiscard]] int dpv_open(std::span<const uint8_t, 100> served_prefixes, const char* dpv_dir,
                           const dpv_open_options& options);

// Loads dph.hsc, dph.hsv and dph.hsx from folder. Returns 0 or a code of
// kDpvFixedCodes, logged under "fixed_open()". Tables loaded before a
// failure stay loaded (dpv_open releases them).
[[nodiscard]] int fixed_open(const std::string& folder, bool memory_mode);

// Loads the main table of a section (0 to 99) or the full table
// (kDpvFullTable) from folder. Returns 0 or an hsa_open_rc, logged under
// "hsa_open()".
[[nodiscard]] int hsa_open(const std::string& folder, int section, bool memory_mode);

// Releases the main table of a section or the full table. Returns 0 or an
// hsa_close_rc.
[[nodiscard]] int hsa_close(int section);

// Releases every DPV table and list; the memory counters become 0. Each
// main table that fails to close is logged "hsa_close() failure" under
// "dpv_close()". Returns 0, or -1 when one failed (all are released either
// way).
int dpv_tables_close();

// True while the fixed tables are loaded (between a successful dpv_open
// and dpv_tables_close).
bool dpv_tables_open();

// The section a thread works in: its main table (null when the section has
// none loaded) and its replacement list. Valid until the thread's next
// dpv_select_section, or a close.
struct dpv_section_view {
  int prefix = -1;  // the ZIP's first two digits; -1 when they are not digits
  const hashed_table* main = nullptr;
  std::span<const dpv_replacement> replacements;
};

// Makes the section of the ZIP text's first two digits the calling
// thread's current one and returns it. Without sections the main table is
// the full table. Text that does not begin with two digits gives a view
// without table.
const dpv_section_view& dpv_select_section(std::string_view zip);

// A fixed table, or null when it is not loaded.
const hashed_table* dpv_fixed(dpv_fixed_table which);

// Bytes held in memory: bit tables (the "dpv" count of the cache report)
// and replacement lists (the "lcd" count). Any thread.
int64_t dpv_memory_bytes();
int64_t dpv_lcd_memory_bytes();

// The per-thread part: the current section, and the open it belongs to.
// The engine's thread record embeds one and binds it; other threads get a
// private one of their own.
struct dpv_thread_state {
  dpv_section_view current;
  uint64_t generation = 0;
};
dpv_thread_state& thread_dpv_state() noexcept;
void bind_thread_dpv_state(dpv_thread_state* state) noexcept;

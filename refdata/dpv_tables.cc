/*
 * Holds the process's DPV tables and gives a thread the ones for its ZIP. dpv_open loads the fixed
 * tables, then the main table or tables, then the replacement lists, and undoes what it loaded
 * when a step fails. dpv_select_section then keeps a view of one section in the thread's state and
 * reuses it while the prefix and the generation stay the same. Since that view points into the
 * shared slots, code that releases tables also raises the generation, which makes older views
 * stale. The two byte counters follow what is loaded and released.
 */
#include "refdata/dpv_tables.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/log.h"
#include "common/thread_context.h"
#include "platform/fault.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"
#include "refdata/zip4_cursor.h"
#include "refdata/zip4_data_folder.h"

namespace df = dpv_format;

namespace {

// A loaded list has count records in ascending ZIP+4 order. list_bytes keeps the size of the file
// it came from, so that freeing the list takes exactly that amount off the process total.
struct section_slot {
  hashed_table main;
  std::unique_ptr<dpv_replacement[]> list;
  uint32_t count = 0;
  int64_t list_bytes = 0;
};

// Written by the open and the close while no other thread looks up; only
// read in between.
std::array<section_slot, df::kSections> sections;
hashed_table full_table;
std::array<hashed_table, 3> fixed_tables;
bool split_by_section = true;
std::atomic<int64_t> table_bytes{0};
std::atomic<int64_t> list_bytes{0};
// Counts opens and closes, so that a thread's current section from an
// earlier open is never used.
std::atomic<uint64_t> generation{1};

thread_local dpv_thread_state own_state;
// When set, this state is used instead of the thread's own. It is not owned here and has to
// outlive the binding.
thread_local dpv_thread_state* bound_state = nullptr;

// The order must match dpv_fixed_table and kDpvFixedCodes, since one index selects the name, the
// codes and the slot.
constexpr const char* kFixedNames[3] = {df::kCmraName, df::kVacantName, df::kNoStatName};

char* message() { return thread_common_context().message; }
constexpr std::size_t kMessageSize = common_thread_context::kMessageSize;

std::string section_name(const char* format, int section) {
  char name[16];
  std::snprintf(name, sizeof name, format, section);
  return name;
}

hashed_table& main_slot(int section) { return section == kDpvFullTable ? full_table : sections[section].main; }

void release_table(hashed_table* t) {
  // The size is taken off the total before the release, while the table still describes its image;
  // a table in file mode has no image and was not counted.
  if (t->image != nullptr) table_bytes.fetch_sub(static_cast<int64_t>(t->size), std::memory_order_relaxed);
  (void)hashed_table_release(t);
}

// Loads one bit table, logging a failure under `where` with the codes
// given. Returns 0 or one of the codes.
int load_bit_table(const std::string& folder, const std::string& name, bool memory_mode, uint64_t required_size,
                   const char* where, const dpv_fixed_codes& codes, int bad_size_code, hashed_table* t) {
  int err = 0;
  int64_t size = -1;
  const hashed_load_failure f = hashed_table_load(folder, name, memory_mode, required_size, t, &err, &size);
  const char* err_text = err != 0 ? std::strerror(err) : nullptr;
  switch (f) {
    case hashed_load_failure::none:
      if (t->image != nullptr) table_bytes.fetch_add(static_cast<int64_t>(t->size), std::memory_order_relaxed);
      return 0;
    case hashed_load_failure::open:
    case hashed_load_failure::size:
      NUVLogErr(codes.open_failed, where, "FATAL: fopen()",
                (t->path + (err_text ? std::string(": ") + err_text : "")).c_str());
      return codes.open_failed;
    case hashed_load_failure::no_memory:
      std::snprintf(message(), kMessageSize, "mem_request=%lld", static_cast<long long>(size));
      NUVLogErr(codes.no_memory, where, message(), "DPV_MALLOC()");
      return codes.no_memory;
    case hashed_load_failure::read:
      NUVLogErr(codes.short_read, where, "FATAL: fread()",
                (t->path + ": " + (err_text ? err_text : "the file ended early")).c_str());
      return codes.short_read;
    case hashed_load_failure::bad_size:
      if (required_size == df::kFullTableSize) {
        std::snprintf(message(), kMessageSize, "FATAL: FULL_VERSION_MASK specification");
      } else {
        std::snprintf(message(), kMessageSize, "FATAL: table size %lld is not a power of two",
                      static_cast<long long>(size));
      }
      NUVLogErr(bad_size_code, where, message(), t->path.c_str());
      return bad_size_code;
  }
  return codes.open_failed;
}

void free_list(section_slot& s) {
  list_bytes.fetch_sub(s.list_bytes, std::memory_order_relaxed);
  s.list.reset();
  s.count = 0;
  s.list_bytes = 0;
}

// What is wrong with a replacement list's bytes, or null when they are sound.
const char* decode_list(std::span<const uint8_t> bytes, dpv_replacement* out) {
  // A record is a 4-byte ZIP+4 and a 2-byte add-on, so a list of 5 bytes is refused and one of 12
  // holds two records.
  if (bytes.size() % df::kReplacementSize != 0) return "the size is not a whole number of records";
  zip4_cursor c(bytes);
  uint32_t previous = 0;
  for (std::size_t i = 0; c.remaining() > 0; ++i) {
    uint32_t zip4 = 0;
    uint16_t addon = 0;
    if (!c.get_u32(&zip4) || !c.get_u16(&addon)) return "a record ends early";
    if (zip4 > df::kMaxZip4) return "a ZIP+4 has more than 9 digits";
    // The first record is exempt because previous starts at 0, and a ZIP+4 of 0 would otherwise be
    // refused. A repeated ZIP+4 fails the test too.
    if (i > 0 && zip4 <= previous) return "the ZIP+4s are not strictly ascending";
    if (addon > df::kMaxAddon) return "a replacement add-on passes 9999";
    previous = zip4;
    out[i] = dpv_replacement{zip4, addon};
  }
  return nullptr;
}

// Loads the replacement list of a section. Returns 0 or -4 (logged).
int lcd_open(const std::string& folder, int section) {
  const std::string name = section_name(df::kReplacementNameFormat, section);
  std::string path = folder + "/" + name;
  const auto fail = [&](const char* detail) {
    NUVLogErr(kDpvOpenListFailed, "dpv_open()", "lcd open failure", (path + ": " + detail).c_str());
    return kDpvOpenListFailed;
  };
  const int fd = platform::open_nocase(folder, name, &path);
  if (fd < 0) return fail(std::strerror(errno));
  const int64_t size = platform::file_size(fd);
  if (size < 0) {
    const int err = errno;
    platform::close_file(fd);
    return fail(std::strerror(err));
  }
  const std::size_t usize = static_cast<std::size_t>(size);
  const std::size_t count = usize / df::kReplacementSize;
  // The extra byte and the extra record below keep the arrays nonempty for an empty list, which is
  // valid and opens with count 0. When the first allocation fails the second is not tried, so the
  // test of list covers both.
  std::unique_ptr<uint8_t[]> bytes(
      platform::fault_fires(platform::sys_op::alloc) ? nullptr : new (std::nothrow) uint8_t[usize + 1]);
  std::unique_ptr<dpv_replacement[]> list(bytes == nullptr ? nullptr : new (std::nothrow) dpv_replacement[count + 1]);
  if (list == nullptr) {
    platform::close_file(fd);
    std::snprintf(message(), kMessageSize, "mem_request=%lld", static_cast<long long>(size));
    NUVLogErr(kDpvOpenListFailed, "lcd_open()", message(), "DPV_MALLOC()");
    return fail("no memory");
  }
  const int64_t got = platform::pread_full(fd, bytes.get(), usize, 0);
  const int err = errno;
  platform::close_file(fd);
  if (got != size) return fail(got < 0 ? std::strerror(err) : "the file ended early");
  if (const char* fault = decode_list(std::span<const uint8_t>(bytes.get(), usize), list.get())) {
    NUVLogErr(kDpvOpenListFailed, "lcd_open()", "FATAL: damaged replacement list", (path + ": " + fault).c_str());
    return fail(fault);
  }
  // The slot is touched only after the new list has passed its checks; whatever it held before is
  // freed and uncounted first.
  section_slot& s = sections[section];
  free_list(s);
  s.list = std::move(list);
  s.count = static_cast<uint32_t>(count);
  s.list_bytes = size;
  list_bytes.fetch_add(size, std::memory_order_relaxed);
  return 0;
}

// Runs over loaded and empty slots alike, so it serves both the close and a dpv_open that failed
// half way. Raising the generation retires the views that point to the released tables.
void release_all() {
  for (section_slot& s : sections) {
    release_table(&s.main);
    free_list(s);
  }
  release_table(&full_table);
  for (hashed_table& t : fixed_tables) release_table(&t);
  generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

int fixed_open(const std::string& folder, bool memory_mode) {
  for (int i = 0; i < 3; ++i) {
    const dpv_fixed_codes& codes = kDpvFixedCodes[i];
    if (fixed_tables[i].loaded()) {
      NUVLogErr(codes.already_open, "fixed_open()", "FATAL: already open", fixed_tables[i].path.c_str());
      return codes.already_open;
    }
    // A size that is refused gets the short-read code here: an empty dph.hsv gives -612.
    const int rc = load_bit_table(folder, kFixedNames[i], memory_mode, 0, "fixed_open()", codes, codes.short_read,
                                  &fixed_tables[i]);
    if (rc != 0) return rc;
  }
  return 0;
}

int hsa_open(const std::string& folder, int section, bool memory_mode) {
  if (section != kDpvFullTable && (section < 0 || section >= df::kSections)) return kHsaOpenFailed;
  hashed_table& t = main_slot(section);
  if (t.loaded()) {
    NUVLogErr(kHsaAlreadyOpen, "hsa_open()", "FATAL: already open", t.path.c_str());
    return kHsaAlreadyOpen;
  }
  const bool full = section == kDpvFullTable;
  constexpr dpv_fixed_codes kCodes{kHsaAlreadyOpen, kHsaOpenFailed, kHsaNoMemory, kHsaShortRead};
  // The full table uses the file name of section 0, so the required size is what tells a full
  // table from a section's.
  return load_bit_table(folder, section_name(df::kMainNameFormat, full ? 0 : section), memory_mode,
                        full ? df::kFullTableSize : 0, "hsa_open()", kCodes, kHsaBadSize, &t);
}

int hsa_close(int section) {
  if (section != kDpvFullTable && (section < 0 || section >= df::kSections)) return kHsaCloseNoneOpen;
  hashed_table& t = main_slot(section);
  if (!t.loaded()) return kHsaCloseNoneOpen;
  generation.fetch_add(1, std::memory_order_relaxed);  // no thread keeps the table as its section's
  // A table in memory goes through release_table so that its bytes leave the total; for an open
  // file the result of the release is the answer.
  if (t.image != nullptr) {
    release_table(&t);
    return 0;
  }
  return hashed_table_release(&t) ? 0 : kHsaCloseFailed;
}

int dpv_open(std::span<const uint8_t, 100> served_prefixes, const char* dpv_dir, const dpv_open_options& options) {
  const std::string folder = zip4_data_folder(dpv_dir, options.data_version);
  const int fixed = fixed_open(folder, options.memory_mode);
  if (fixed != 0) {
    NUVLogErr(kDpvOpenFixedFailed, "dpv_open()", "dpv open fixed failure", nullptr);
    const bool was_open = fixed == kDpvFixedCodes[0].already_open || fixed == kDpvFixedCodes[1].already_open ||
                          fixed == kDpvFixedCodes[2].already_open;
    // An already-open code means the tables belong to an earlier dpv_open, so they must stay;
    // after other failures the fixed tables loaded so far are released.
    if (!was_open) release_all();
    return kDpvOpenFixedFailed;
  }
  generation.fetch_add(1, std::memory_order_relaxed);
  split_by_section = options.sections;
  const auto fail = [&](int rc, const char* text, const std::string& path) {
    // The entry is written before the release because path may refer to the string inside the
    // table being released.
    NUVLogErr(rc, "dpv_open()", text, path.c_str());
    release_all();
    return rc;
  };
  if (options.sections) {
    for (int nn = 0; nn < df::kSections; ++nn) {
      if (served_prefixes[nn] == 0) continue;
      if (hsa_open(folder, nn, options.memory_mode) != 0) {
        return fail(kDpvOpenSectionFailed, "dpv open failure", sections[nn].main.path);
      }
    }
  } else if (hsa_open(folder, kDpvFullTable, options.memory_mode) != 0) {
    return fail(kDpvOpenFullFailed, "dpv open failure", full_table.path);
  }
  // Lists are kept by section even with the full table. lcd_open has logged its failure under
  // dpv_open() already, so fail is not used here.
  for (int nn = 0; nn < df::kSections; ++nn) {
    if (served_prefixes[nn] != 0 && lcd_open(folder, nn) != 0) {
      release_all();
      return kDpvOpenListFailed;
    }
  }
  return 0;
}

int dpv_tables_close() {
  int rc = 0;
  // Starts at kDpvFullTable, which is -1, and goes on through section 99, so one loop covers both
  // layouts. Sections with nothing open return kHsaCloseNoneOpen, which is not a failure.
  for (int nn = kDpvFullTable; nn < df::kSections; ++nn) {
    const int closed = hsa_close(nn);
    if (closed == kHsaCloseFailed) {
      NUVLogErr(closed, "dpv_close()", "hsa_close() failure", std::strerror(errno));
      rc = -1;
    }
  }
  release_all();
  table_bytes.store(0, std::memory_order_relaxed);
  list_bytes.store(0, std::memory_order_relaxed);
  return rc;
}

bool dpv_tables_open() { return fixed_tables[0].loaded(); }

const dpv_section_view& dpv_select_section(std::string_view zip) {
  dpv_thread_state& st = thread_dpv_state();
  const uint64_t current = generation.load(std::memory_order_relaxed);
  // For "12345" the prefix is 1 * 10 + 2 = 12. Text that is shorter than two characters or begins
  // with something else gives -1, which must not reach the sections array.
  const int prefix = zip.size() >= 2 && zip[0] >= '0' && zip[0] <= '9' && zip[1] >= '0' && zip[1] <= '9'
                         ? (zip[0] - '0') * 10 + (zip[1] - '0')
                         : -1;
  // A thread state starts at generation 0 and the process at 1, so the first call on a thread
  // builds its view.
  if (st.generation == current && st.current.prefix == prefix) return st.current;
  st.generation = current;
  st.current = dpv_section_view{};
  st.current.prefix = prefix;
  if (prefix < 0) return st.current;
  const section_slot& s = sections[prefix];
  const hashed_table& main = split_by_section ? s.main : full_table;
  if (main.loaded()) st.current.main = &main;
  st.current.replacements = std::span<const dpv_replacement>(s.list.get(), s.count);
  return st.current;
}

const hashed_table* dpv_fixed(dpv_fixed_table which) {
  const hashed_table& t = fixed_tables[which];
  return t.loaded() ? &t : nullptr;
}

int64_t dpv_memory_bytes() { return table_bytes.load(std::memory_order_relaxed); }
int64_t dpv_lcd_memory_bytes() { return list_bytes.load(std::memory_order_relaxed); }

dpv_thread_state& thread_dpv_state() noexcept { return bound_state != nullptr ? *bound_state : own_state; }

// Null makes the thread fall back to its own state.
void bind_thread_dpv_state(dpv_thread_state* state) noexcept { bound_state = state; }

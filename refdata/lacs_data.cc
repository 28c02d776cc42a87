/*
 * Loads the LACSLink files into process-wide tables and hands out read-only access to them. The
 * opens share one pattern: release the old tables, load file by file, and on the first failure
 * release their own group again, so a group is either complete or empty. Each plain file goes
 * through read_whole, whole_records and a check of its contents in local buffers, and reaches the
 * shared slots only when it has passed. The accessors return views and pointers into those slots
 * without locking, so nothing may reopen or close the tables while a reader still holds one.
 */
#include "refdata/lacs_data.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/log.h"
#include "common/thread_context.h"
#include "platform/fault.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"
#include "refdata/lacs_lookup.h"
#include "refdata/zip4_data_folder.h"

namespace lf = lacs_format;

namespace {

struct packed_slot {
  std::unique_ptr<char[]> text;  // count records of characters + 1 bytes
  std::size_t count = 0;
};

// Holds the file bytes exactly as read. The record size is not kept here: it comes from kText at
// the same index, so the order of texts must match the text_table enum.
struct text_slot {
  std::unique_ptr<uint8_t[]> bytes;
  std::size_t count = 0;
};

// Written by the opens and lax_close while no other thread reads them.
std::unique_ptr<lacs_rv9_record[]> rv9;
std::size_t rv9_count = 0;  // without the end record
// The slot kRv9 stays empty, because those records are numbers and are held in rv9 instead.
std::array<packed_slot, lf::kPackedTables> packed;
std::array<text_slot, lf::kTextTables> texts;
hashed_table presence;
std::array<hashed_table, lf::kByteTables> byte_tables;
// Atomic so that lacs_memory_bytes can be called from any thread, even while an open or a release
// is changing the count.
std::atomic<int64_t> memory_bytes{0};

char* message() { return thread_common_context().message; }
constexpr std::size_t kMessageSize = common_thread_context::kMessageSize;

std::string lacs_folder(const char* lax_dir, const char* version) {
  return zip4_data_folder(lax_dir, version) + "/" + lf::kSubfolder;
}

// A request for 0 bytes still gets one byte, so null means only that memory ran out and an empty
// file loads as a table without records.
uint8_t* allocate(std::size_t n) {
  if (platform::fault_fires(platform::sys_op::alloc)) return nullptr;
  return new (std::nothrow) uint8_t[n > 0 ? n : 1];
}

// Relaxed order is enough: the counter is only a figure to report, and no reader uses it to decide
// whether table data is ready.
void add_bytes(std::size_t n) { memory_bytes.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed); }
void sub_bytes(std::size_t n) { memory_bytes.fetch_sub(static_cast<int64_t>(n), std::memory_order_relaxed); }

// Logs a failure that has a system error: the error number as code.
void log_system_failure(const char* location, const char* format, const std::string& path, int err) {
  // An err of 0 marks a short read, where the system reported no error and errno would tell
  // nothing useful.
  std::snprintf(message(), kMessageSize, format, path.c_str());
  NUVLogErr(err, location, message(), err != 0 ? std::strerror(err) : "the file ended early");
}

// Reads a whole file into *bytes. Returns 0 or the step that failed
// (logged, with `code(step)` for the steps without a system error).
template <typename Code>
int read_whole(const std::string& folder, const char* name, const char* location, Code code,
               std::unique_ptr<uint8_t[]>* bytes, std::size_t* size) {
  // Starts as the plain joined name, so there is a path to put in the message if the open fails.
  std::string path = folder + "/" + name;
  const int fd = platform::open_nocase(folder, name, &path);
  if (fd < 0) {
    log_system_failure(location, "FATAL: fopen() %s", path, errno);
    return kLaxStepOpen;
  }
  const int64_t file_size = platform::file_size(fd);
  int step = 0;
  if (file_size < 0) {
    log_system_failure(location, "FATAL: fseek(END) %s", path, errno);
    step = kLaxStepSize;
  } else {
    bytes->reset(allocate(static_cast<std::size_t>(file_size)));
    if (*bytes == nullptr) {
      std::snprintf(message(), kMessageSize, "FATAL: LAX_MALLOC(%lld) for %s", static_cast<long long>(file_size),
                    path.c_str());
      NUVLogErr(code(kLaxStepMemory), location, message(), nullptr);
      step = kLaxStepMemory;
    } else {
      // The result must equal the full size: a negative one is a system error, a smaller one means
      // the file ended early. Only the first case passes errno on.
      const int64_t got = platform::pread_full(fd, bytes->get(), static_cast<std::size_t>(file_size), 0);
      if (got != file_size) {
        log_system_failure(location, "FATAL: fread() %s", path, got < 0 ? errno : 0);
        bytes->reset();
        step = kLaxStepRead;
      }
    }
  }
  // Success and every failure after the open pass here, so the descriptor is closed once. The
  // failure branches read errno before this point, because closing could change it.
  platform::close_file(fd);
  *size = static_cast<std::size_t>(file_size < 0 ? 0 : file_size);
  return step;
}

// A size of 0 passes and gives a table of no records. For example, 53 bytes with records of 26
// leave a remainder of 1, so the message reports 2, 26 and 53 and the load is refused. Callers
// rely on this check when they divide the size and walk the records without a further bounds test.
bool whole_records(std::size_t size, int record_size, const char* format, int code, const char* location) {
  if (size % static_cast<std::size_t>(record_size) == 0) return true;
  std::snprintf(message(), kMessageSize, format, static_cast<int>(size / static_cast<std::size_t>(record_size)),
                record_size, static_cast<int>(size));
  NUVLogErr(code, location, message(), nullptr);
  return false;
}

void log_damage(int code, const char* location, const char* name, const char* fault) {
  std::snprintf(message(), kMessageSize, "FATAL: damaged %s", name);
  NUVLogErr(code, location, message(), fault);
}

// Builds the value byte by byte, so it works whatever the byte order of the machine. The bytes 01
// 02 give 1 * 256 + 2 = 258. n may be at most 8, or the first bytes are shifted out.
uint64_t big_endian(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// The count times the record size equals the file size that load_text added, since whole_records
// let no partial record through. The place of the slot in the array gives the index into kText.
void release_texts() {
  for (text_slot& t : texts) {
    if (t.bytes != nullptr) sub_bytes(t.count * static_cast<std::size_t>(lf::kText[&t - texts.data()].record_size));
    t = text_slot{};
  }
}

void release_packed() {
  // The + 1 is the end record, which load_rv9 counted too; both sides must use the same formula or
  // the counter drifts.
  if (rv9 != nullptr) sub_bytes((rv9_count + 1) * sizeof(lacs_rv9_record));
  rv9.reset();
  rv9_count = 0;
  for (std::size_t k = 0; k < packed.size(); ++k) {
    if (packed[k].text != nullptr) sub_bytes(packed[k].count * static_cast<std::size_t>(lf::kPacked[k].characters + 1));
    packed[k] = packed_slot{};
  }
}

void release_hashed() {
  const auto release = [](hashed_table& t) {
    // Only a table held in memory was counted at load, so only such a table is subtracted. This
    // must come before the release, while image and size still describe the table.
    if (t.image != nullptr) sub_bytes(t.size);
    (void)hashed_table_release(&t);
  };
  release(presence);
  for (hashed_table& t : byte_tables) release(t);
}

// Checks a text table's order and line feeds. Returns what is wrong, or null.
const char* text_fault(const lf::text_table_info& info, const uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* r = bytes + i * static_cast<std::size_t>(info.record_size);
    if (info.line_feed >= 0 && r[info.line_feed] != '\n') return "a record does not end with its line feed";
    // Compares with the record just before, on the key bytes only. Equal keys pass, since only a
    // decrease would mislead the binary search in lacs_text_view.
    if (i > 0 && std::memcmp(r - info.record_size, r, static_cast<std::size_t>(info.key_size)) > 0) {
      return "the records are not in order";
    }
  }
  return nullptr;
}

int load_text(const std::string& folder, int t) {
  const lf::text_table_info& info = lf::kText[t];
  const auto code = [t](int step) { return lax_cln_code(t, step); };
  std::unique_ptr<uint8_t[]> bytes;
  std::size_t size = 0;
  const int step = read_whole(folder, info.file, "fx()", code, &bytes, &size);
  if (step != 0) return code(step);
  if (!whole_records(size, info.record_size, info.count_error, code(kLaxStepCount), "fx()")) {
    return code(kLaxStepCount);
  }
  const std::size_t count = size / static_cast<std::size_t>(info.record_size);
  if (const char* fault = text_fault(info, bytes.get(), count)) {
    log_damage(code(kLaxStepDamaged), "fx()", info.file, fault);
    return code(kLaxStepDamaged);
  }
  // The slot is changed only here, after all checks, so a failed load never leaves a half-checked
  // table behind.
  texts[t].bytes = std::move(bytes);
  texts[t].count = count;
  add_bytes(size);
  return 0;
}

// Turns each 26-byte record into native numbers, with fields at offsets 0, 4, 12 and 20. The file
// buffer is dropped on return; only the converted array stays.
int load_rv9(const std::string& folder) {
  const lf::packed_table_info& info = lf::kPacked[lf::kRv9];
  const auto code = [](int step) { return lax_rv9_code(1, step); };
  std::unique_ptr<uint8_t[]> bytes;
  std::size_t size = 0;
  const int step = read_whole(folder, info.file, "lax_rv9_open()", code, &bytes, &size);
  if (step != 0) return code(step);
  if (!whole_records(size, info.record_size, info.count_error, code(kLaxStepCount), "lax_rv9_open()")) {
    return code(kLaxStepCount);
  }
  const std::size_t count = size / static_cast<std::size_t>(info.record_size);
  // One entry more than the file has, for the end record written after the loop.
  std::unique_ptr<lacs_rv9_record[]> records(
      platform::fault_fires(platform::sys_op::alloc) ? nullptr : new (std::nothrow) lacs_rv9_record[count + 1]);
  if (records == nullptr) {
    std::snprintf(message(), kMessageSize, "FATAL: LAX_MALLOC(%zu) for %s", (count + 1) * sizeof(lacs_rv9_record),
                  info.file);
    NUVLogErr(code(kLaxStepMemory), "lax_rv9_open()", message(), nullptr);
    return code(kLaxStepMemory);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes.get() + i * static_cast<std::size_t>(info.record_size);
    lacs_rv9_record& r = records[i];
    r.key = static_cast<uint32_t>(big_endian(p, lf::kRv9KeySize));
    r.a = big_endian(p + lf::kRv9KeySize, lf::kRv9ASize);
    r.b = big_endian(p + lf::kRv9KeySize + lf::kRv9ASize, lf::kRv9BSize);
    r.c = big_endian(p + lf::kRv9KeySize + lf::kRv9ASize + lf::kRv9BSize, lf::kRv9CSize);
    const char* fault = nullptr;
    if (r.key > lf::kRv9EndKey) fault = "a key has more than 9 digits";
    // Equal neighbours are allowed: several records may share a key, and lax_find_run returns them
    // as one run.
    if (i > 0 && r.key < records[i - 1].key) fault = "the keys are not in order";
    if (fault != nullptr) {
      log_damage(code(kLaxStepDamaged), "lax_rv9_open()", info.file, fault);
      return code(kLaxStepDamaged);
    }
  }
  // Its key is the largest the loop accepts, so the array including this record is still in order.
  records[count] = lacs_rv9_record{lf::kRv9EndKey, 0, 0, 0};
  rv9 = std::move(records);
  rv9_count = count;
  add_bytes((count + 1) * sizeof(lacs_rv9_record));
  return 0;
}

int load_packed(const std::string& folder, int table) {
  const lf::packed_table_info& info = lf::kPacked[table];
  // The failure codes count tables from 1 and the enum from 0. For kCrd, table is 1 and k is 2, so
  // a failed open gives -(10 * 1 + 1) = -11.
  const int k = table + 1;
  const auto code = [k](int step) { return lax_rv9_code(k, step); };
  std::unique_ptr<uint8_t[]> bytes;
  std::size_t size = 0;
  const int step = read_whole(folder, info.file, "lax_rv9_open()", code, &bytes, &size);
  if (step != 0) return code(step);
  if (!whole_records(size, info.record_size, info.count_error, code(kLaxStepCount), "lax_rv9_open()")) {
    return code(kLaxStepCount);
  }
  const std::size_t count = size / static_cast<std::size_t>(info.record_size);
  // Fixed stride of one unpacked record, its characters and a NUL. lacs_packed_text and
  // release_packed compute the same width, so a change here has to be made there as well.
  const std::size_t width = static_cast<std::size_t>(info.characters) + 1;
  std::unique_ptr<char[]> text(
      platform::fault_fires(platform::sys_op::alloc) ? nullptr : new (std::nothrow) char[count * width + 1]);
  if (text == nullptr) {
    std::snprintf(message(), kMessageSize, "FATAL: LAX_MALLOC(%zu) for %s", count * width, info.file);
    NUVLogErr(code(kLaxStepMemory), "lax_rv9_open()", message(), nullptr);
    return code(kLaxStepMemory);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto record = std::span<const uint8_t>(bytes.get() + i * static_cast<std::size_t>(info.record_size),
                                                 static_cast<std::size_t>(info.record_size));
    // Unpacking everything now means damage is found at load, and lookups can return a pointer to
    // finished text.
    if (lax_unpack40(info.characters, record, text.get() + i * width, width) != 0) {
      log_damage(code(kLaxStepDamaged), "lax_rv9_open()", info.file, "a packed character is outside the alphabet");
      return code(kLaxStepDamaged);
    }
  }
  packed[table].text = std::move(text);
  packed[table].count = count;
  add_bytes(count * width);
  return 0;
}

// Translates the result of hashed_table_load into a log entry and a return code. Only a failed
// open gives a code that names the table, passed in as open_code; the other failures share one
// code for all hashed tables, and the path in the message tells them apart.
int load_hashed(const std::string& folder, const std::string& name, bool memory_mode, int open_code, hashed_table* t) {
  int err = 0;
  int64_t size = -1;
  switch (hashed_table_load(folder, name, memory_mode, 0, t, &err, &size)) {
    case hashed_load_failure::none:
      // Without an image the table takes no counted memory, so the counter stays as it is.
      if (t->image != nullptr) add_bytes(t->size);
      return 0;
    case hashed_load_failure::open:
      log_system_failure("fx()", "FATAL: fopen() %s", t->path, err);
      return open_code;
    case hashed_load_failure::size:
    case hashed_load_failure::bad_size:
      std::snprintf(message(), kMessageSize, "FATAL: table size %lld is not a power of two %s",
                    static_cast<long long>(size), t->path.c_str());
      // The error text is added only when the system gave one, which separates an unreadable size
      // from a size that was read but is not allowed.
      NUVLogErr(kLaxHslBadSize, "fx()", message(), err != 0 ? std::strerror(err) : nullptr);
      return kLaxHslBadSize;
    case hashed_load_failure::no_memory:
      std::snprintf(message(), kMessageSize, "FATAL: LAX_MALLOC(%lld) for %s", static_cast<long long>(size),
                    t->path.c_str());
      NUVLogErr(kLaxHslNoMemory, "fx()", message(), nullptr);
      return kLaxHslNoMemory;
    case hashed_load_failure::read:
      log_system_failure("fx()", "FATAL: fread() %s", t->path, err);
      return kLaxHslReadFailed;
  }
  return open_code;
}

}  // namespace

int lax_cln_open(const char* lax_dir, const char* data_version) {
  // Releasing first makes a second open a replacement, and keeps the memory counter from counting
  // the same table twice.
  release_texts();
  const std::string folder = lacs_folder(lax_dir, data_version);
  for (int t = 0; t < lf::kTextTables; ++t) {
    const int rc = load_text(folder, t);
    if (rc != 0) {
      release_texts();
      return rc;
    }
  }
  return 0;
}

int lax_hsl_open(const char* lax_dir, const char* data_version, bool memory_mode) {
  release_hashed();
  const std::string folder = lacs_folder(lax_dir, data_version);
  int rc = load_hashed(folder, lf::kPresenceName, memory_mode, kLaxHslOpenFailed, &presence);
  // The first failure ends the loop through rc. File numbers run from 1 and slots from 0, so
  // llk.hs1 lands in byte_tables[0] and llk.hs6 in byte_tables[5].
  for (int n = 1; rc == 0 && n <= lf::kByteTables; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, lf::kByteTableFormat, n);
    rc = load_hashed(folder, name, memory_mode, lax_hs_open_code(n), &byte_tables[n - 1]);
  }
  if (rc != 0) release_hashed();
  return rc;
}

int lax_rv9_open(const char* lax_dir, const char* data_version) {
  release_packed();
  const std::string folder = lacs_folder(lax_dir, data_version);
  int rc = load_rv9(folder);
  // Starts at kCrd because load_rv9 has already taken the first table of the enum.
  for (int table = lf::kCrd; rc == 0 && table < lf::kPackedTables; ++table) rc = load_packed(folder, table);
  if (rc != 0) release_packed();
  return rc;
}

void lax_close() {
  release_texts();
  release_packed();
  release_hashed();
  // The releases have already subtracted what they freed; this sets the counter to exactly 0
  // whatever came before.
  memory_bytes.store(0, std::memory_order_relaxed);
}

int64_t lacs_memory_bytes() { return memory_bytes.load(std::memory_order_relaxed); }

// The span includes the end record, so a caller that wants only records from the file must leave
// out the last one, as lax_find_run does.
std::span<const lacs_rv9_record> lacs_rv9_records() {
  if (rv9 == nullptr) return {};
  return std::span<const lacs_rv9_record>(rv9.get(), rv9_count + 1);
}

const char* lacs_packed_text(lf::packed_table table, uint64_t index) {
  if (table <= lf::kRv9 || table >= lf::kPackedTables) return nullptr;
  const packed_slot& s = packed[table];
  // Index 0 has to be refused before the subtraction below, where the unsigned value would wrap to
  // a huge offset. With 4 characters a record takes 5 bytes, so index 3 starts at byte (3 - 1) * 5
  // = 10.
  if (index == 0 || index > s.count || s.text == nullptr) return nullptr;
  return s.text.get() + (index - 1) * static_cast<std::size_t>(lf::kPacked[table].characters + 1);
}

// Records before lo are below the key, and those from hi on are not; the loop ends when the two
// meet. width must not exceed the table's key_size, because load_text checked the order on those
// bytes only.
std::size_t lacs_text_view::lower_bound(const char* key, std::size_t width) const {
  std::size_t lo = 0;
  std::size_t hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (std::memcmp(record(mid), key, width) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

const char* lacs_text_view::find(const char* key, std::size_t width) const {
  const std::size_t i = lower_bound(key, width);
  // The bound is tested first, since lower_bound returns count when every record is below the key.
  // Among equal records this gives the first.
  return i < count && std::memcmp(record(i), key, width) == 0 ? record(i) : nullptr;
}

// A table that is not loaded gives a view with count 0, on which find returns null without
// touching bytes. The view does not own the records and ends with the next lax_cln_open or
// lax_close.
lacs_text_view lacs_text(lf::text_table table) {
  lacs_text_view v;
  if (table < 0 || table >= lf::kTextTables || texts[table].bytes == nullptr) return v;
  v.bytes = reinterpret_cast<const char*>(texts[table].bytes.get());
  v.count = texts[table].count;
  v.record_size = lf::kText[table].record_size;
  return v;
}

const hashed_table& lacs_presence_table() { return presence; }

// n must be 0 to 5 and is used as an index as it stands; lax_hs_byte tests it before calling.
const hashed_table& lacs_byte_table(int n) { return byte_tables[static_cast<std::size_t>(n)]; }

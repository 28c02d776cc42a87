/*
 * Loads the route files of the served sections into memory and answers lookups from them. A ZIP
 * and route form a key, a binary search finds the key in the section's index, and the route's
 * words are decoded into the calling thread's table, from which elot_code takes the first entry
 * that covers the add-on and point. The loaded sections are shared without a lock, so openelot and
 * elot_free must not overlap a lookup; results live in per-thread state and last until that
 * thread's next call.
 */
#include "refdata/elot.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/log.h"
#include "common/thread_context.h"
#include "platform/fault.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"
#include "refdata/elot_format.h"
#include "refdata/zip4_cursor.h"
#include "refdata/zip4_data_folder.h"

namespace ef = elot_format;

namespace {

// One whole file: the count, the index entries, then the words they point to. Null bytes mean that
// the section is not loaded, which lookups treat as no match.
struct section_image {
  std::unique_ptr<uint8_t[]> bytes;
  std::size_t size = 0;
  uint32_t count = 0;  // index entries
};

// Written by openelot and elot_free while no other thread reads them.
std::array<section_image, ef::kSections> sections;
// Atomic so that the figure can be read during a load; relaxed order is enough because no other
// data depends on it.
std::atomic<int64_t> memory_bytes{0};

thread_local std::unique_ptr<elot_thread_state> own_state;
// Borrowed, not owned: while it is set it takes precedence over own_state, and it must outlive the
// binding.
thread_local elot_thread_state* bound_state = nullptr;

struct index_entry {
  uint32_t key = 0;
  // Counted in bytes from the start of the file, not from the start of the words.
  uint32_t offset = 0;
  uint16_t length = 0;
};

index_entry read_index(const section_image& s, uint32_t i) {
  zip4_cursor c(std::span<const uint8_t>(s.bytes.get(), s.size)
                    .subspan(ef::kCountSize + static_cast<std::size_t>(i) * ef::kIndexEntrySize));
  index_entry e;
  // The index was checked to lie in the file at open.
  if (!c.get_u32(&e.key) || !c.get_u32(&e.offset) || !c.get_u16(&e.length)) return index_entry{};
  return e;
}

// Checks the index against the file. Returns null when it fits, else what
// is wrong.
const char* index_fault(section_image& s) {
  zip4_cursor c(std::span<const uint8_t>(s.bytes.get(), s.size));
  if (!c.get_u32(&s.count)) return "the file is shorter than its count";
  // Computed in 64 bits, since a damaged count times the entry size could wrap in 32 bits and pass
  // the size test.
  const uint64_t words_start = ef::kCountSize + static_cast<uint64_t>(s.count) * ef::kIndexEntrySize;
  if (words_start > s.size) return "the index passes the end of the file";
  uint32_t previous_key = 0;
  for (uint32_t i = 0; i < s.count; ++i) {
    const index_entry e = read_index(s, i);
    // The binary search in elot_section relies on this order, and equal keys would make one route
    // unreachable.
    if (i > 0 && e.key <= previous_key) return "the index keys are not strictly ascending";
    previous_key = e.key;
    if (e.offset < words_start || static_cast<uint64_t>(e.offset) + e.length > s.size) {
      return "a route's words lie outside the words part";
    }
  }
  return nullptr;
}

// The value of a text of min_digits to max_digits decimal digits; -1 for
// any other.
int parse_digits(const char* text, std::size_t min_digits, std::size_t max_digits) {
  if (text == nullptr) return -1;
  const std::size_t n = std::strlen(text);
  // The length limit also keeps v within int: callers here ask for at most 5 digits. Leading zeros
  // are accepted, so "0001" gives 1.
  if (n < min_digits || n > max_digits) return -1;
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// Decodes route words into the table. Returns the entry count; 0 when the
// words end inside an entry.
int decode_words(std::span<const uint8_t> words, elot_thread_state& st) {
  zip4_cursor c(words);
  int n = 0;
  int open_range = -1;  // a kind-2 entry waiting for its add-on high
  // Does not check for room; each path to it has tested n against kElotMaxEntries first. The
  // sequence word carries the direction in a separate bit.
  auto add = [&](int32_t low, int32_t high, int32_t points, int32_t points_high, uint16_t seq) {
    elot_entry& e = st.entries[n++];
    e.addon_low = low;
    e.addon_high = high;
    e.point_low = points;
    e.point_high = points_high;
    e.sequence = seq & ef::kSequenceMask;
    e.direction = (seq & ef::kDirectionDescending) != 0 ? 'D' : 'A';
  };
  while (c.remaining() > 0 && n < kElotMaxEntries) {
    uint16_t w;
    uint16_t seq;
    if (!c.get_u16(&w)) return 0;
    const int kind = w >> ef::kWordKindShift;
    const int32_t value = w & ef::kWordValueMask;
    // An open range ends just before the next range starts: one opened at 100 and followed by a
    // range at 200 covers 100 to 199. The wait lasts for one word only.
    if (open_range >= 0 && (kind == ef::kKindOpenRange || kind == ef::kKindRange)) {
      st.entries[open_range].addon_high = value - 1;
    }
    open_range = -1;
    switch (kind) {
      case ef::kKindAddon:
        if (!c.get_u16(&seq)) return 0;
        add(value, value, 0, ef::kMaxPoint, seq);
        break;
      case ef::kKindAddonPoints: {
        uint8_t m;
        if (!c.get_u8(&m)) return 0;
        for (int i = 0; i < m && n < kElotMaxEntries; ++i) {
          uint16_t t;
          if (!c.get_u16(&t) || !c.get_u16(&seq)) return 0;
          // One number packs both point limits: 1599 gives points 15 to 99.
          add(value, value, t / 100, t % 100, seq);
        }
        break;
      }
      case ef::kKindOpenRange:
        if (!c.get_u16(&seq)) return 0;
        // Taken before add(), which moves n past the new entry.
        open_range = n;
        add(value, 0, 0, ef::kMaxPoint, seq);
        break;
      default: {
        uint16_t high;
        if (!c.get_u16(&high) || !c.get_u16(&seq)) return 0;
        add(value, high & ef::kWordValueMask, 0, ef::kMaxPoint, seq);
        break;
      }
    }
  }
  return n;
}

void free_sections() {
  for (section_image& s : sections) s = section_image{};
  memory_bytes.store(0, std::memory_order_relaxed);
}

char* message() { return thread_common_context().message; }

// Drops every section, including those loaded earlier, so a failed open leaves no partial data.
// format must take exactly one string, the path.
int load_failure(int rc, const char* format, const std::string& path, const char* detail) {
  std::snprintf(message(), common_thread_context::kMessageSize, format, path.c_str());
  NUVLogErr(rc, "openelot()", message(), detail);
  free_sections();
  return rc;
}

// Loads one section file. Returns 0 (also for an absent file) or a kElot* code.
int load_section(const std::string& folder, const char* version, int nn) {
  char name[32];
  std::snprintf(name, sizeof name, "ML%s.Z%02d", version, nn);
  const std::string path = folder + "/" + name;
  const int fd = platform::open_nocase(folder, name, nullptr);
  if (fd < 0) {
    // No file means no routes for this section, so loading goes on and its lookups find nothing.
    if (errno == ENOENT) return 0;
    return load_failure(kElotOpenFailed, "eLOT OPEN FAILURE %s", path, std::strerror(errno));
  }
  section_image s;
  const int64_t size = platform::file_size(fd);
  int rc = 0;
  if (size < 0) {
    rc = load_failure(kElotOpenFailed, "FATAL: fseek(END) %s", path, std::strerror(errno));
  } else {
    s.size = static_cast<std::size_t>(size);
    // At least one byte is requested, so an empty file goes on to the index check and is reported
    // as damaged.
    s.bytes.reset(platform::fault_fires(platform::sys_op::alloc) ? nullptr
                                                                 : new (std::nothrow) uint8_t[s.size > 0 ? s.size : 1]);
    if (s.bytes == nullptr) {
      std::snprintf(message(), common_thread_context::kMessageSize, "FATAL: LOT_MALLOC(%lld) for %s",
                    static_cast<long long>(size), path.c_str());
      NUVLogErr(kElotNoMemory, "openelot()", message(), nullptr);
      free_sections();
      rc = kElotNoMemory;
    } else {
      const int64_t got = platform::pread_full(fd, s.bytes.get(), s.size, 0);
      if (got != size) {
        rc = load_failure(kElotReadFailed, "FATAL: fread() %s", path,
                          got < 0 ? std::strerror(errno) : "the file ended early");
      } else if (const char* fault = index_fault(s)) {
        rc = load_failure(kElotDamaged, "FATAL: damaged eLOT file %s", path, fault);
      }
    }
  }
  platform::close_file(fd);
  if (rc != 0) return rc;
  memory_bytes.fetch_add(size, std::memory_order_relaxed);
  // Stored only after the index check has passed, because lookups use the offsets without testing
  // them again.
  sections[nn] = std::move(s);
  return 0;
}

}  // namespace

elot_thread_state& thread_elot_state() {
  if (bound_state != nullptr) return *bound_state;
  if (own_state == nullptr) own_state = std::make_unique<elot_thread_state>();
  return *own_state;
}

void bind_thread_elot_state(elot_thread_state* state) noexcept { bound_state = state; }

int openelot(const char* directory, const char* data_version, std::span<const uint8_t, 100> served_prefixes) {
  // Comes before the version check, so a refused version also leaves nothing loaded.
  free_sections();
  if (!zip4_valid_data_version(data_version)) {
    NUVLogErr(kElotOpenFailed, "openelot()", "eLOT OPEN FAILURE: data version is not four digits", data_version);
    return kElotOpenFailed;
  }
  const std::string folder = zip4_data_folder(directory, data_version);
  for (int nn = 0; nn < ef::kSections; ++nn) {
    if (served_prefixes[nn] == 0) continue;
    const int rc = load_section(folder, data_version, nn);
    if (rc != 0) return rc;
  }
  return 0;
}

int elot_free() {
  free_sections();
  return 0;
}

int64_t elot_memory_bytes() { return memory_bytes.load(std::memory_order_relaxed); }

int elot_section(const char* zip_text, const char* route) {
  elot_thread_state& st = thread_elot_state();
  // Cleared first, so that an early return does not leave the previous route's count.
  st.count = 0;
  const int zip = parse_digits(zip_text, 5, 5);
  if (zip < 0 || route == nullptr) return 0;
  // The route number is the text after the type letter ("C001", "C0001").
  const int base = ef::route_base(route[0]);
  const int number = base < 0 ? -1 : parse_digits(route + 1, 1, 5);
  if (number < 0 || number > ef::kMaxRouteNumber) return 0;
  // ZIP 12345 gives 123450000 plus the route part, and its section is 12345 / 1000 = 12.
  const uint32_t key = static_cast<uint32_t>(zip) * 10000u + static_cast<uint32_t>(base + number);
  const section_image& s = sections[zip / 1000];
  if (key == 0 || s.bytes == nullptr) return 0;
  uint32_t lo = 0;
  uint32_t hi = s.count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const index_entry e = read_index(s, mid);
    if (e.key == key) {
      st.count = decode_words(std::span<const uint8_t>(s.bytes.get(), s.size).subspan(e.offset, e.length), st);
      return st.count;
    }
    if (e.key < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return 0;
}

const char* elot_code(const char* zip, const char* route, const char* addon_text, const char* point_text) {
  elot_thread_state& st = thread_elot_state();
  // A 'G' route is answered without a lookup, so the thread's entry table keeps its earlier
  // content.
  if (route != nullptr && route[0] == 'G') {
    std::memcpy(st.code, "A0001", kElotCodeSize);
    return st.code;
  }
  std::memcpy(st.code, "D0000", kElotCodeSize);
  const int addon = parse_digits(addon_text, 4, 4);
  const int point = parse_digits(point_text, 2, 2);
  // Runs before the add-on and point are judged, so the route's entries are decoded even when
  // those texts are invalid.
  const int n = elot_section(zip, route);
  if (addon < 0 || point < 0) return st.code;
  for (int i = 0; i < n; ++i) {
    const elot_entry& e = st.entries[i];
    if (addon < e.addon_low || addon > e.addon_high || point < e.point_low || point > e.point_high) continue;
    // The first covering entry decides: direction A with sequence 12 gives "A0012", while a
    // sequence above the limit keeps "D0000" and later entries are not tried.
    if (e.sequence <= ef::kMaxCodeSequence) {
      // The sequence is at most 9999 here; the modulo tells the compiler so.
      std::snprintf(st.code, kElotCodeSize, "%c%04u", e.direction, static_cast<unsigned>(e.sequence) % 10000u);
    }
    break;
  }
  return st.code;
}

/*
 * Keeps one slot per state key and serves blocks of the ZIP+4 files from it. Opening fills a slot
 * with either a descriptor or a whole image, and the presence of the image later decides how a
 * block is read. Both ways decode the block's header, check its length against the file size taken
 * at open, and hand out a view without copying the records for the caller. A generation counter,
 * raised by opening and closing, makes the block caches of all threads stale without touching
 * them.
 */
#include "refdata/zip4_block.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/state_table.h"
#include "common/thread_context.h"
#include "platform/fault.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"
#include "refdata/zip4_data_folder.h"
#include "refdata/zip4_format.h"

namespace {

// Bytes zip4_block_flag reads: the longest header and the first flag byte
// fit with room to spare. A block near the end of the file may give fewer;
// the header and the flag byte are enough.
constexpr int kFlagProbeSize = 16;

// In file mode fd holds the descriptor and image is null; after a successful memory-mode open it
// is the other way round.
struct state_slot {
  bool open = false;
  int fd = -1;                       // file mode
  std::unique_ptr<uint8_t[]> image;  // memory mode
  int64_t size = 0;                  // file size at open
};

// Written by openzp4 and closezp4 before and after the server threads run;
// only read in between.
std::array<state_slot, kZip4StateKeys> slots;
std::atomic<int64_t> memory_bytes{0};
// Counts opens and closes, so that a thread's cache filled from an earlier
// open is never taken for a block of the current one.
std::atomic<uint64_t> generation{1};

thread_local zip4_block_cache own_cache;
thread_local zip4_block_cache* bound_cache = nullptr;

char* message() { return thread_common_context().message; }
constexpr std::size_t kMessageSize = common_thread_context::kMessageSize;

// The system error text, or what a short read means when there is none.
const char* error_text(int err, const char* without_error) { return err != 0 ? std::strerror(err) : without_error; }

// Returns null instead of throwing, also when the fault hook simulates a lack of memory. Size 0
// still allocates one byte, because a null result means failure here and a null image means file
// mode.
uint8_t* allocate(uint64_t size) {
  if (platform::fault_fires(platform::sys_op::alloc)) return nullptr;
  return new (std::nothrow) uint8_t[size > 0 ? size : 1];
}

// The descriptor has no owner that closes it, so it is closed before the slot is reset; the reset
// frees the image. The memory counter is left to the callers.
void release_slot(state_slot& s, bool* close_failed) {
  if (s.fd >= 0 && !platform::close_file(s.fd) && close_failed != nullptr) *close_failed = true;
  s = state_slot{};
}

int log_open_failure(int rc, const char* text, const char* detail) {
  NUVLogErr(rc, "openzp4()", text, detail);
  return rc;
}

// Opens one state's file into its slot. Returns 0 or a kZip4Open* code.
int open_state(const std::string& folder, const char* version, const zip4_state_file& st, bool memory_mode) {
  state_slot& slot = slots[st.state_key];
  const std::string name = std::string(st.code) + version + ".ZP4";
  const int fd = platform::open_nocase(folder, name, nullptr);
  if (fd < 0) {
    std::snprintf(message(), kMessageSize, "fopen() FAILURE %s zips=%d ape=%d -- %s", st.code, st.zip_count,
                  st.state_key, std::strerror(errno));
    return log_open_failure(kZip4OpenFailed, message(), (folder + "/" + name).c_str());
  }
  // Marked open before the steps that can still fail. On failure the slot stays filled, and
  // zip4_open_states releases it.
  slot.open = true;
  slot.fd = fd;
  slot.size = platform::file_size(fd);
  if (slot.size < 0) return log_open_failure(kZip4OpenSizeFailed, "fseek() FAILURE", std::strerror(errno));
  if (!memory_mode) return 0;
  // The slot holds an image only once it is read whole and counted.
  std::unique_ptr<uint8_t[]> image(allocate(static_cast<uint64_t>(slot.size)));
  if (image == nullptr) {
    std::snprintf(message(), kMessageSize, "mem_request=%lld", static_cast<long long>(slot.size));
    return log_open_failure(kZip4OpenNoMemory, message(), "ZP4_MALLOC()");
  }
  // A negative result is a system error with errno set. A smaller count means that the file shrank
  // or ended early, and then errno says nothing, so 0 is passed for it.
  const int64_t got = platform::pread_full(fd, image.get(), static_cast<std::size_t>(slot.size), 0);
  if (got != slot.size) {
    return log_open_failure(kZip4OpenReadFailed, "fread() FAILURE",
                            error_text(got < 0 ? errno : 0, "the file ended early"));
  }
  slot.image = std::move(image);
  memory_bytes.fetch_add(slot.size, std::memory_order_relaxed);
  const bool closed = platform::close_file(fd);
  // Cleared before the result of the close is checked, so that the rollback after a failed close
  // does not close the same descriptor again.
  slot.fd = -1;
  if (!closed) return log_open_failure(kZip4OpenReadFailed, "fclose() FAILURE", std::strerror(errno));
  return 0;
}

// The format must take exactly three ints, in the order state key, offset, error number. With err
// 0 the log gets without_error instead of a system text.
int log_block_failure(int rc, const char* format, int state_key, int32_t offset, int err, const char* without_error) {
  std::snprintf(message(), kMessageSize, format, state_key, static_cast<int>(offset), err);
  NUVLogErr(rc, "zip4_block()", message(), error_text(err, without_error));
  return rc;
}

// The slot of an open state, or null.
const state_slot* open_slot(int state_key) {
  if (state_key < 0 || state_key >= kZip4StateKeys || !slots[state_key].open) return nullptr;
  return &slots[state_key];
}

int memory_block(const state_slot& s, int state_key, int32_t offset, zip4_block_view* view) {
  const auto image = std::span<const uint8_t>(s.image.get(), static_cast<std::size_t>(s.size));
  zip4_block_header h;
  // The offset is tested first because subspan past the end of the image is undefined.
  if (offset >= s.size || !zip4_decode_header(image.subspan(offset), &h)) {
    return log_block_failure(kZip4BlockNoHeader, "ZIP+4 READ HEADER FAILURE:ape(%d) off(%d) errno(%d)\n", state_key,
                             offset, 0, "the header passes the end of the file");
  }
  const uint64_t start = static_cast<uint64_t>(offset) + h.header_size;
  // Compares with the bytes left instead of adding start and length, so a huge length cannot wrap
  // round. With size 1000 and start 990, a length of 20 exceeds the 10 bytes left and is refused.
  if (h.length > static_cast<uint64_t>(s.size) - start) {
    return log_block_failure(kZip4BlockPastEnd, "ZIP+4 SEEK TO BLOCK FAILURE:(%d)(%d)(%d)\n", state_key, offset, 0,
                             "the block passes the end of the file");
  }
  view->kind = h.kind;
  view->count = h.count;
  view->records = image.subspan(start, h.length);
  return 0;
}

int file_block(const state_slot& s, int state_key, int32_t offset, zip4_block_view* view) {
  zip4_block_cache& cache = thread_zip4_block_cache();
  const uint64_t current = generation.load(std::memory_order_relaxed);
  // A hit needs the same generation as well as the same state and offset, since a reopened file
  // may hold another block at that place.
  if (!(cache.valid && cache.generation == current && cache.state_key == state_key && cache.offset == offset)) {
    // The old block is dropped before the new one is read, so two blocks are not held at once and
    // an error return below leaves nothing that could pass for a hit. It also ends the life of the
    // view given out before.
    cache.valid = false;
    cache.bytes.reset();
    uint8_t head[zip4_format::kMaxHeaderSize];
    const int64_t got = platform::pread_full(s.fd, head, sizeof head, offset);
    zip4_block_header h;
    // Fewer than kMaxHeaderSize bytes are no error by themselves: a small block at the end of the
    // file can be shorter. It fails when even the smallest header is missing or the header does
    // not decode.
    if (got < zip4_format::kMinHeaderSize ||
        !zip4_decode_header(std::span<const uint8_t>(head, static_cast<std::size_t>(got)), &h)) {
      return log_block_failure(kZip4BlockNoHeader, "ZIP+4 READ HEADER FAILURE:ape(%d) off(%d) errno(%d)\n", state_key,
                               offset, got < 0 ? errno : 0, "the header passes the end of the file");
    }
    const uint64_t start = static_cast<uint64_t>(offset) + h.header_size;
    if (start > static_cast<uint64_t>(s.size) || h.length > static_cast<uint64_t>(s.size) - start) {
      return log_block_failure(kZip4BlockPastEnd, "ZIP+4 SEEK TO BLOCK FAILURE:(%d)(%d)(%d)\n", state_key, offset, 0,
                               "the block passes the end of the file");
    }
    // The bytes stay in a local owner until the block is read whole, so a failed read frees them.
    // The cache is filled afterwards, with valid set last.
    std::unique_ptr<uint8_t[]> bytes(allocate(h.length));
    if (bytes == nullptr) {
      std::snprintf(message(), kMessageSize, "mem_request=%llu", static_cast<unsigned long long>(h.length));
      NUVLogErr(kZip4BlockNoMemory, "zip4_block()", message(), "ZP4_MALLOC()");
      return kZip4BlockNoMemory;
    }
    const int64_t read = platform::pread_full(s.fd, bytes.get(), h.length, static_cast<int64_t>(start));
    if (read != static_cast<int64_t>(h.length)) {
      return log_block_failure(kZip4BlockReadFailed, "ZIP+4 READ BLOCK FAILURE:(%d)(%d)(%d)\n", state_key, offset,
                               read < 0 ? errno : 0, "the file ended early");
    }
    cache.state_key = state_key;
    cache.offset = offset;
    cache.generation = current;
    cache.kind = h.kind;
    cache.count = h.count;
    cache.length = h.length;
    cache.bytes = std::move(bytes);
    cache.valid = true;
  }
  view->kind = cache.kind;
  view->count = cache.count;
  view->records = std::span<const uint8_t>(cache.bytes.get(), cache.length);
  return 0;
}

}  // namespace

int zip4_open_states(const char* directory, const char* data_version, std::span<const zip4_state_file> states,
                     bool memory_mode) {
  // Checked before anything changes: a bad version leaves slots and generation as they were.
  if (!zip4_valid_data_version(data_version)) {
    return log_open_failure(kZip4OpenFailed, "data version is not four digits", data_version);
  }
  const std::string folder = zip4_data_folder(directory, data_version);
  generation.fetch_add(1, std::memory_order_relaxed);
  std::vector<int> opened;
  int rc = 0;
  for (const zip4_state_file& st : states) {
    // Skipped before the key is checked, so an entry without ZIP rows may carry any key or code.
    if (st.zip_count <= 0) continue;
    if (st.state_key < 0 || st.state_key >= kZip4StateKeys || st.code == nullptr) {
      std::snprintf(message(), kMessageSize, "no state key %d", st.state_key);
      rc = log_open_failure(kZip4OpenFailed, message(), nullptr);
      break;
    }
    // This state is not yet in opened, so the rollback leaves a file from an earlier call alone. A
    // key listed twice in one call also ends here, and the rollback then closes its first opening.
    if (slots[st.state_key].open) {
      std::snprintf(message(), kMessageSize, "ZIP+4 file already open %s ape=%d", st.code, st.state_key);
      rc = log_open_failure(kZip4OpenAlreadyOpen, message(), nullptr);
      break;
    }
    // Recorded before the attempt, so that a slot left half filled by a failing open_state is
    // released too.
    opened.push_back(st.state_key);
    rc = open_state(folder, data_version, st, memory_mode);
    if (rc != 0) break;
  }
  if (rc != 0) {
    for (int key : opened) {
      // An image is stored and counted together, so a slot with an image is exactly one whose size
      // must be taken off again.
      if (slots[key].image != nullptr) memory_bytes.fetch_sub(slots[key].size, std::memory_order_relaxed);
      release_slot(slots[key], nullptr);
    }
  }
  return rc;
}

int openzp4(const char* directory, const char* data_version, bool memory_mode) {
  std::vector<zip4_state_file> states;
  for (const state_entry& e : state_table) {
    // This key marks the end of the table; entries behind it are not looked at.
    if (e.key == STATE_KEY_END) break;
    if (e.row_count > 0) states.push_back({e.key, e.code, e.row_count});
  }
  return zip4_open_states(directory, data_version, states, memory_mode);
}

int closezp4() {
  bool close_failed = false;
  for (state_slot& s : slots) {
    if (s.open) release_slot(s, &close_failed);
  }
  memory_bytes.store(0, std::memory_order_relaxed);
  // Makes the blocks cached by other threads stale. Their memory is not freed here; just the
  // calling thread's cache is emptied below.
  generation.fetch_add(1, std::memory_order_relaxed);
  zip4_block_cache& cache = thread_zip4_block_cache();
  cache.valid = false;
  cache.bytes.reset();
  return close_failed ? -1 : 0;
}

int64_t zip4_memory_bytes() { return memory_bytes.load(std::memory_order_relaxed); }

int zip4_block(int state_key, int32_t offset, zip4_block_view* view) {
  const state_slot* s = open_slot(state_key);
  if (s == nullptr || offset < 0) {
    // No system call has failed at this point, so the error number is chosen to fit: EBADF for a
    // state without an open file, EINVAL for a negative offset.
    return log_block_failure(kZip4BlockBadOffset, "ZIP+4 SEEK TO HEADER FAILURE:(%d)(%d)(%d)\n", state_key, offset,
                             s == nullptr ? EBADF : EINVAL, "");
  }
  return s->image != nullptr ? memory_block(*s, state_key, offset, view) : file_block(*s, state_key, offset, view);
}

// Reads past the block cache and logs nothing, so a view from an earlier zip4_block call stays
// valid and a caller can probe many offsets cheaply.
int zip4_block_flag(int state_key, int32_t offset) {
  const state_slot* s = open_slot(state_key);
  if (s == nullptr || offset < 0) return -1;
  uint8_t probe[kFlagProbeSize];
  std::span<const uint8_t> bytes;
  if (s->image != nullptr) {
    if (offset >= s->size) return -2;
    bytes = std::span<const uint8_t>(s->image.get(), static_cast<std::size_t>(s->size)).subspan(offset);
  } else {
    const int64_t got = platform::pread_full(s->fd, probe, sizeof probe, offset);
    if (got < 0) return -2;
    bytes = std::span<const uint8_t>(probe, static_cast<std::size_t>(got));
  }
  zip4_block_header h;
  // One byte beyond the header is needed: after a header of 5 bytes, the flag byte is bytes[5], so
  // at least 6 must be there.
  if (!zip4_decode_header(bytes, &h) || bytes.size() <= static_cast<std::size_t>(h.header_size)) return -2;
  const uint8_t f = bytes[h.header_size];
  // Both bits must be set in a block of the street kind; the ALTR bit counts only together with
  // the special bit.
  return h.kind == zip4_format::kKindStreet && (f & zip4_format::kFlagSpecial) != 0 &&
                 (f & zip4_format::kSpecialAltr) != 0
             ? 1
             : 0;
}

zip4_block_cache& thread_zip4_block_cache() noexcept { return bound_cache != nullptr ? *bound_cache : own_cache; }

void bind_thread_zip4_block_cache(zip4_block_cache* cache) noexcept { bound_cache = cache; }

/*
 * Loads a file whose size is a power of two, either whole into memory or as an open descriptor,
 * and answers digest probes from whichever of the two the table holds. Loading sets size and mask
 * together, and the byte reader masks the index it is given, so an index stays within the loaded
 * size. The probe asks the byte reader for one byte per word and passes its error codes on.
 * Release returns the table to the empty state that a load expects.
 */
#include "refdata/dpv_hashed_table.h"

#include <cerrno>
#include <new>

#include "platform/fault.h"
#include "platform/file_lookup.h"
#include "platform/pread.h"

namespace {

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 96 & 95 is 64.
// Zero would pass that test, so it is ruled out first.
bool power_of_two(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

hashed_load_failure hashed_table_load(const std::string& folder, const std::string& name, bool memory_mode,
                                      uint64_t required_size, hashed_table* t, int* err, int64_t* file_size) {
  *err = 0;
  *file_size = -1;
  t->path = join(folder, name);
  const int fd = platform::open_nocase(folder, name, &t->path);
  if (fd < 0) {
    *err = errno;
    return hashed_load_failure::open;
  }
  const int64_t size = platform::file_size(fd);
  hashed_load_failure failure = hashed_load_failure::none;
  if (size < 0) {
    *err = errno;
    failure = hashed_load_failure::size;
  } else {
    *file_size = size;
    const uint64_t usize = static_cast<uint64_t>(size);
    if (!power_of_two(usize) || (required_size != 0 && usize != required_size)) {
      failure = hashed_load_failure::bad_size;
    } else if (!memory_mode) {
      // The descriptor now belongs to *t, so this branch returns before the close below.
      t->fd = fd;
      t->size = usize;
      t->mask = usize - 1;
      return hashed_load_failure::none;
    } else {
      std::unique_ptr<uint8_t[]> image(
          platform::fault_fires(platform::sys_op::alloc) ? nullptr : new (std::nothrow) uint8_t[usize]);
      if (image == nullptr) {
        failure = hashed_load_failure::no_memory;
      } else {
        const int64_t got = platform::pread_full(fd, image.get(), usize, 0);
        // A read that ends early sets no errno, so *err is 0 in that case.
        if (got != size) {
          *err = got < 0 ? errno : 0;
          failure = hashed_load_failure::read;
        } else {
          t->image = std::move(image);
          t->size = usize;
          t->mask = usize - 1;
        }
      }
    }
  }
  platform::close_file(fd);  // the image is whole; a failed close loses nothing
  return failure;
}

bool hashed_table_release(hashed_table* t) noexcept {
  bool closed = true;
  if (t->fd >= 0) closed = platform::close_file(t->fd);
  // Keeps the errno of a failed close from being changed by the cleanup that follows.
  const int saved = errno;
  t->fd = -1;
  t->image.reset();
  t->size = 0;
  t->mask = 0;
  errno = saved;
  return closed;
}

int hashed_table_byte(const hashed_table& t, uint64_t index, uint8_t* out) noexcept {
  const uint64_t at = index & t.mask;
  if (t.image != nullptr) {
    *out = t.image[at];
    return kHashedReadOk;
  }
  const int64_t got = platform::pread_full(t.fd, out, 1, static_cast<int64_t>(at));
  if (got < 0) return kHashedReadFailed;
  return got == 1 ? kHashedReadOk : kHashedPastEnd;
}

int hashed_table_probe(const hashed_table& t, const uint8_t digest[kSha20Size]) noexcept {
  for (int i = 0; i < kHashedProbes; ++i) {
    const uint32_t w = hashed_probe_word(digest, i);
    uint8_t byte;
    const int rc = hashed_table_byte(t, hashed_probe_index(w, t.mask), &byte);
    if (rc != kHashedReadOk) return rc;
    if ((byte & hashed_probe_bit(w)) == 0) return 0;
  }
  return 1;
}

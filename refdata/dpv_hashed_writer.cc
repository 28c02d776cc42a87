/*
 * Sizes, fills and writes the image of a hashed table. Bits are set with the same probe functions
 * that hashed_table_probe uses, so a digest set here is found there. The constructor rounds the
 * size up to a power of two, which the mask in each byte access relies on.
 */
#include "refdata/dpv_hashed_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/file.h"
#include "refdata/dpv_hashed_table.h"

namespace {

uint64_t next_power_of_two(uint64_t n) {
  uint64_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

uint64_t hashed_table_size_for(std::size_t rows) {
  constexpr uint64_t kBytesPerKey = 8;
  constexpr uint64_t kSmallest = 64;
  // For example, 100 rows want 800 bytes and get 1024, while 5 rows want 40 and get 64.
  const uint64_t wanted = static_cast<uint64_t>(rows) * kBytesPerKey;
  return next_power_of_two(wanted < kSmallest ? kSmallest : wanted);
}

hashed_table_image::hashed_table_image(uint64_t size) : size_(next_power_of_two(size == 0 ? 1 : size)) {
  // calloc maps large buffers as zero pages that cost nothing until written.
  bytes_.reset(static_cast<uint8_t*>(std::calloc(size_, 1)));
  if (!bytes_) throw std::bad_alloc();
}

void hashed_table_image::set_bits(const uint8_t digest[kSha20Size]) {
  for (int i = 0; i < kHashedProbes; ++i) {
    const uint32_t w = hashed_probe_word(digest, i);
    bytes_.get()[hashed_probe_index(w, mask())] |= hashed_probe_bit(w);
  }
}

uint8_t hashed_table_image::byte(uint64_t index) const { return bytes_.get()[index & mask()]; }

void hashed_table_image::set_byte(uint64_t index, uint8_t value) { bytes_.get()[index & mask()] = value; }

bool hashed_table_image::write(const std::string& path, std::string* error) const {
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  // Chunks of zeros are skipped (holes); the last byte fixes the file's size.
  constexpr uint64_t kChunk = 64 * 1024;
  const uint8_t* data = bytes_.get();
  bool ok = true;
  bool ends_in_hole = false;
  for (uint64_t at = 0; ok && at < size_; at += kChunk) {
    const uint64_t n = std::min(kChunk, size_ - at);
    // A chunk is zero when its first byte is 0 and each byte equals the next, which is tested by
    // comparing the chunk with itself shifted by one byte.
    const bool zero = data[at] == 0 && std::memcmp(data + at, data + at + 1, static_cast<std::size_t>(n - 1)) == 0;
    ends_in_hole = zero;
    if (zero) continue;
    ok = fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 && std::fwrite(data + at, 1, n, f) == n;
  }
  // Seeking past the end does not lengthen a file, so a table that ends in a skipped chunk would
  // come out too short without this byte.
  if (ok && ends_in_hole) {
    ok = fseeko(f, static_cast<off_t>(size_ - 1), SEEK_SET) == 0 && std::fputc(0, f) != EOF;
  }
  // fclose may change errno, and it runs even after a failed write so that the stream is released.
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !ok) {
    *error = path + ": " + std::strerror(ok ? errno : write_errno);
    return false;
  }
  return true;
}

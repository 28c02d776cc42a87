#include "refdata/dpv_hashed_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  const uint64_t wanted = static_cast<uint64_t>(rows) * kBytesPerKey;
  return next_power_of_two(wanted < kSmallest ? kSmallest : wanted);
}

hashed_table_image::hashed_table_image(uint64_t size) : size_(next_power_of_two(size == 0 ? 1 : size)) {}

void hashed_table_image::set_bits(const uint8_t digest[kSha20Size]) {
  for (int i = 0; i < kHashedProbes; ++i) {
    const uint32_t w = hashed_probe_word(digest, i);
    const uint64_t at = hashed_probe_index(w, mask());
    set_byte(at, static_cast<uint8_t>(byte(at) | hashed_probe_bit(w)));
  }
}

uint8_t hashed_table_image::byte(uint64_t index) const {
  const auto it = bytes_.find(index & mask());
  return it == bytes_.end() ? 0 : it->second;
}

void hashed_table_image::set_byte(uint64_t index, uint8_t value) {
  if (value == 0) {
    bytes_.erase(index & mask());
  } else {
    bytes_[index & mask()] = value;
  }
}

bool hashed_table_image::write(const std::string& path, std::string* error) const {
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  auto put = [&](uint64_t at, uint8_t v) {
    ok = ok && fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 && std::fputc(v, f) != EOF;
  };
  for (const auto& [at, v] : bytes_) put(at, v);
  // The last byte fixes the file's size.
  if (!bytes_.contains(size_ - 1)) put(size_ - 1, 0);
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !ok) {
    *error = path + ": " + std::strerror(ok ? errno : write_errno);
    return false;
  }
  return true;
}

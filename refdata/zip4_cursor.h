// A bounds-checked reader of little-endian bytes, for the ZIP+4 and eLOT
// files (both store numbers least significant byte first).
//
// Every get fails, leaving the cursor and the out value unchanged, when
// fewer bytes remain than the field needs; the cursor never reads outside
// the span it was given. The cursor does not own the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class zip4_cursor {
 public:
  explicit zip4_cursor(std::span<const uint8_t> bytes) : rest_(bytes) {}

  [[nodiscard]] bool get_u8(uint8_t* v) {
    if (rest_.empty()) return false;
    *v = rest_[0];
    rest_ = rest_.subspan(1);
    return true;
  }
  [[nodiscard]] bool get_u16(uint16_t* v) {
    if (rest_.size() < 2) return false;
    *v = static_cast<uint16_t>(rest_[0] | rest_[1] << 8);
    rest_ = rest_.subspan(2);
    return true;
  }
  [[nodiscard]] bool get_u32(uint32_t* v) {
    if (rest_.size() < 4) return false;
    *v = static_cast<uint32_t>(rest_[0]) | static_cast<uint32_t>(rest_[1]) << 8 |
         static_cast<uint32_t>(rest_[2]) << 16 | static_cast<uint32_t>(rest_[3]) << 24;
    rest_ = rest_.subspan(4);
    return true;
  }
  // The next n bytes, in place.
  [[nodiscard]] bool get_bytes(std::size_t n, std::span<const uint8_t>* v) {
    if (rest_.size() < n) return false;
    *v = rest_.first(n);
    rest_ = rest_.subspan(n);
    return true;
  }

  std::size_t remaining() const { return rest_.size(); }

 private:
  std::span<const uint8_t> rest_;
};

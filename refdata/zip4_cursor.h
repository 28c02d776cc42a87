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
  // A field of one of two widths chosen by a flag: 2 bytes when wide, else 1.
  [[nodiscard]] bool get_u8_or_u16(bool wide, uint32_t* v) {
    if (wide) {
      uint16_t w;
      if (!get_u16(&w)) return false;
      *v = w;
    } else {
      uint8_t n;
      if (!get_u8(&n)) return false;
      *v = n;
    }
    return true;
  }
  // A field of one of two widths chosen by a flag: 4 bytes when wide, else 2.
  [[nodiscard]] bool get_u16_or_u32(bool wide, uint32_t* v) {
    if (wide) return get_u32(v);
    uint16_t n;
    if (!get_u16(&n)) return false;
    *v = n;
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

// A bounds-checked reader of the little-endian fields of ZIP records.
//
// Every get fails, leaving the cursor and the out value unchanged, when
// fewer bytes remain than the field needs; the cursor never reads outside
// the span it was given, and does not own the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class zip_cursor {
 public:
  explicit zip_cursor(std::span<const uint8_t> bytes) : rest_(bytes) {}

  [[nodiscard]] bool get_u16(uint16_t* v) { return get_le(2, v); }
  [[nodiscard]] bool get_u32(uint32_t* v) { return get_le(4, v); }
  [[nodiscard]] bool get_u64(uint64_t* v) { return get_le(8, v); }
  // The next n bytes, in place.
  [[nodiscard]] bool get_bytes(std::size_t n, std::span<const uint8_t>* v) {
    if (rest_.size() < n) return false;
    *v = rest_.first(n);
    rest_ = rest_.subspan(n);
    return true;
  }
  [[nodiscard]] bool skip(std::size_t n) {
    if (rest_.size() < n) return false;
    rest_ = rest_.subspan(n);
    return true;
  }
  std::size_t remaining() const { return rest_.size(); }

 private:
  template <typename T>
  bool get_le(std::size_t n, T* v) {
    if (rest_.size() < n) return false;
    T value = 0;
    for (std::size_t i = 0; i < n; ++i) value |= static_cast<T>(rest_[i]) << (8 * i);
    *v = value;
    rest_ = rest_.subspan(n);
    return true;
  }
  std::span<const uint8_t> rest_;
};

// The caller's texts at the library's edge: a null text counts as empty,
// and texts written into a caller's buffer are cut to the buffer's size.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The text, or "" for null.
inline std::string caller_text(const char* s) { return s != nullptr ? s : ""; }

// Copies at most `chars` characters of value into out and ends it with NUL.
// REQUIRES: out holds chars + 1 bytes.
inline void copy_bounded(char* out, std::string_view value, std::size_t chars) {
  const std::size_t n = value.size() < chars ? value.size() : chars;
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
}

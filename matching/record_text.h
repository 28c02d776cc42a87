// Texts in the fixed fields of the record: copying with a cut, and
// comparing.
#pragma once

#include <cstddef>
#include <cstring>

// Copies text into out (size bytes, at least 1), cut to size - 1
// characters; returns false when it was cut. A null text copies as empty.
// out and text may be the same buffer.
inline bool copy_cut(char* out, std::size_t size, const char* text) {
  std::size_t n = text != nullptr ? std::strlen(text) : 0;
  const bool fits = n < size;
  if (!fits) n = size - 1;
  if (n > 0) std::memmove(out, text, n);
  out[n] = '\0';
  return fits;
}

// True when the two texts are equal.
inline bool same_text(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

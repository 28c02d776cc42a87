/*
 * Keeps size_ below capacity_ with a NUL at buffer_[size_], so a refused add leaves the earlier
 * text intact.
 */
#include "refdata/reply_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

reply_text::reply_text(char* buffer, std::size_t capacity) noexcept : buffer_(buffer), capacity_(capacity) {
  if (capacity_ > 0) buffer_[0] = '\0';
}

bool reply_text::add(std::string_view text) noexcept {
  // The >= reserves the NUL's byte: with capacity 8 and size 5, two characters fit and three do
  // not.
  if (capacity_ == 0 || text.size() >= capacity_ - size_) {
    overflowed_ = true;
    return false;
  }
  if (!text.empty()) std::memcpy(buffer_ + size_, text.data(), text.size());
  size_ += text.size();
  buffer_[size_] = '\0';
  return true;
}

bool reply_text::addf(const char* format, ...) noexcept {
  if (capacity_ == 0) {
    overflowed_ = true;
    return false;
  }
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer_ + size_, capacity_ - size_, format, args);
  va_end(args);
  if (n < 0 || static_cast<std::size_t>(n) >= capacity_ - size_) {
    // vsnprintf may have written a cut-off piece past size_; the NUL hides it again.
    buffer_[size_] = '\0';
    overflowed_ = true;
    return false;
  }
  size_ += static_cast<std::size_t>(n);
  return true;
}

void reply_text::cut(std::size_t mark) noexcept {
  if (mark >= size_) return;
  size_ = mark;
  buffer_[size_] = '\0';
}

/*
 * Builds text in a caller's buffer: push and appendf both go through append, which alone copies
 * bytes, advances the size and restores the closing NUL.
 */
#include "common/bounded_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bounded_text::bounded_text(char* buffer, std::size_t capacity) noexcept
    : buffer_(buffer), capacity_(buffer == nullptr ? 0 : capacity) {
  if (capacity_ > 0) buffer_[0] = '\0';
}

void bounded_text::append(std::string_view text) noexcept {
  if (capacity_ == 0) {
    truncated_ = truncated_ || !text.empty();
    return;
  }
  // size_ stays at most capacity_ - 1, so this cannot wrap: capacity 8 with 5 written leaves 2.
  const std::size_t room = capacity_ - 1 - size_;
  std::size_t n = text.size();
  if (n > room) {
    n = room;
    truncated_ = true;
  }
  if (n == 0) return;  // an empty view may have no data pointer
  std::memcpy(buffer_ + size_, text.data(), n);
  size_ += n;
  buffer_[size_] = '\0';
}

void bounded_text::push(char c) noexcept { append(std::string_view(&c, 1)); }

void bounded_text::appendf(const char* format, ...) noexcept {
  // Every format of this system's lines and reports fits well within this.
  char piece[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the full length, so a 600-character result keeps 511 and is flagged here.
  if (static_cast<std::size_t>(n) >= sizeof piece) truncated_ = true;
  append(std::string_view(piece, std::strlen(piece)));
}

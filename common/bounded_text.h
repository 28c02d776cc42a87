// Appends text to a caller's fixed-size buffer, never past its end.
//
// The buffer always holds a NUL-terminated text (when its capacity is at
// least 1): whatever does not fit is cut off, and truncated() says so. The
// caller owns the buffer and keeps it alive while the writer is used.
//
// Thread-safety: a writer belongs to the thread that made it.
#pragma once

#include <cstddef>
#include <string_view>

class bounded_text {
 public:
  // Starts an empty text in buffer[0..capacity). A capacity of 0 writes
  // nothing at all (not even the NUL).
  bounded_text(char* buffer, std::size_t capacity) noexcept;

  void append(std::string_view text) noexcept;
  void push(char c) noexcept;
  // printf-style append; the formatted text is cut like append().
  void appendf(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // True once anything was cut off.
  bool truncated() const noexcept { return truncated_; }
  std::string_view view() const noexcept { return {buffer_, size_}; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool truncated_ = false;
};

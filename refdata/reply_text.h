// A text built in a caller's buffer whose capacity is known, row by row.
//
// Every add either fits whole, with room for the final NUL, or adds
// nothing and marks the text as overflowed; a caller that builds rows
// keeps a mark at the start of each row and cuts back to it when the row
// did not fit, so that the text only ever holds whole rows. The buffer
// always holds a NUL-terminated text.
//
// Ownership: the caller owns the buffer and keeps it alive while the
// writer is used. Thread-safety: a writer belongs to its thread.
#pragma once

#include <cstddef>
#include <string_view>

class reply_text {
 public:
  // Starts an empty text in buffer[0..capacity); capacity must be at least 1.
  reply_text(char* buffer, std::size_t capacity) noexcept;

  // Appends text; false, with nothing added, when it would not fit.
  bool add(std::string_view text) noexcept;
  // printf-style add, whole or not at all.
  bool addf(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

  // Cuts the text back to an earlier size (a mark taken with size()).
  void cut(std::size_t mark) noexcept;

  std::size_t size() const noexcept { return size_; }
  bool overflowed() const noexcept { return overflowed_; }
  const char* text() const noexcept { return buffer_; }
  std::string_view view() const noexcept { return {buffer_, size_}; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

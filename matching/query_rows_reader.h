// Reads the rows of a query_rows text (refdata/amsii_query.h) or of a
// scored-rows text (refdata/scored_fetch.h): fields separated by TAB, each
// row ended by CR LF (a last row without it is read too).
//
// The reader points into the caller's text, which must outlive it and stay
// unchanged while it is read.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>

class query_rows_reader {
 public:
  explicit query_rows_reader(const char* text) : rest_(text != nullptr ? text : "") {}

  // Splits the next row into fields[0..capacity). Returns its number of
  // fields, capacity + 1 when it has more than capacity (the first
  // capacity are set), or -1 after the last row.
  int next(std::string_view* fields, int capacity) {
    if (rest_.empty()) return -1;
    std::size_t end = rest_.find("\r\n");
    const std::string_view row = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 2);
    int count = 0;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = row.find('\t', start);
      if (count == capacity) return capacity + 1;
      fields[count++] = row.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      if (tab == std::string_view::npos) return count;
      start = tab + 1;
    }
  }

 private:
  std::string_view rest_;
};

// Reads a whole field as a decimal number; false (value unchanged or
// partly read) when it is anything else, empty included.
inline bool read_field_int(std::string_view field, int* value) {
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

// Copies a field into out (size bytes, at least 1), cut to fit; always
// NUL-terminated.
inline void copy_field(std::string_view field, char* out, std::size_t size) {
  const std::size_t length = field.size() < size ? field.size() : size - 1;
  field.copy(out, length);
  out[length] = '\0';
}

// Splitting one line of a delimited text file (TSV lists, truth files,
// question files of the diagnostic command) into its fields.
//
// Thread-safety: pure; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The fields of `line` between the `at` characters: n separators give n + 1
// fields, empty ones included.
inline std::vector<std::string> split_fields(std::string_view line, char at) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t end = line.find(at, start);
    fields.emplace_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// The fields of a TAB-separated line; a CR that ends the line is dropped.
inline std::vector<std::string> split_tabs(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return split_fields(line, '\t');
}

/*
 * Writes and reads back one line of single-quoted values. The two functions mirror each other
 * except in two points: control characters come back as '~', and the parser wants the line without
 * the LF that the writer adds.
 */
#include "lists/natural_line.h"

#include <cstdio>

#include "common/log.h"

void append_natural_line(std::string& out, const char* const* values, int count, long record) {
  for (int i = 0; i < count; ++i) {
    out += i == 0 ? "'" : ",'";
    for (const char* p = values[i] != nullptr ? values[i] : ""; *p != '\0'; ++p) {
      const unsigned char ch = static_cast<unsigned char>(*p);
      if (ch < 0x20 || ch == 0x7f) {
        char text[96];
        std::snprintf(text, sizeof text, "record=%ld column=%d control character %d became '~'", record, i + 1, ch);
        NUVLog("natural export", text, nullptr);
        out += '~';
      } else {
        // Doubling the quote lets the parser tell it from the closing one.
        if (ch == '\'') out += '\'';
        out += static_cast<char>(ch);
      }
    }
    out += '\'';
  }
  out += '\n';
}

// 'O''Brien','x' gives O'Brien and x. An empty line fails, as even an empty value needs its two
// quotes. On false, values may hold those read so far.
bool parse_natural_line(std::string_view line, int count, std::vector<std::string>& values) {
  values.clear();
  size_t i = 0;
  while (true) {
    if (i >= line.size() || line[i] != '\'') return false;
    ++i;
    std::string value;
    while (true) {
      if (i >= line.size()) return false;  // no closing quote
      if (line[i] == '\'') {
        // Look ahead before treating a quote as the end of the value; only a quote not followed by
        // another closes it.
        if (i + 1 < line.size() && line[i + 1] == '\'') {
          value += '\'';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      value += line[i++];
    }
    values.push_back(std::move(value));
    if (i == line.size()) break;
    if (line[i] != ',') return false;  // text after a value
    ++i;
  }
  return static_cast<int>(values.size()) == count;
}

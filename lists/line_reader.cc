/*
 * Reads text lines whatever their line ends, learning the convention from the first line and
 * keeping it in the caller's mode.
 */
#include "lists/line_reader.h"

namespace {

bool is_line_end(int c) { return c == '\r' || c == '\n'; }

// True when nothing but line ends remain; the position is kept.
bool only_line_ends_left(std::FILE* in) {
  const long at = std::ftell(in);
  int c;
  while ((c = getc_unlocked(in)) != EOF && is_line_end(c)) {
  }
  const bool rest_empty = c == EOF;
  // Puts back what the look-ahead consumed, so a following record is still read whole.
  if (at >= 0) std::fseek(in, at, SEEK_SET);
  return rest_empty;
}

}  // namespace

char* ztgets(char* buffer, int size, std::FILE* in, uint8_t& mode, int* length) {
  if (size <= 0) return nullptr;
  const bool first_line = mode == kLineEndUnlearned;
  int stored = 0;
  int c;
  while ((c = getc_unlocked(in)) != EOF && !is_line_end(c)) {
    // Characters past the buffer are read but dropped, so the next call starts on a new line.
    if (stored < size - 1) buffer[stored++] = char(c);
  }
  buffer[stored] = '\0';
  if (length != nullptr) *length = stored;
  if (c == EOF) return stored > 0 ? buffer : nullptr;
  if (first_line || mode == kLineEndPair || (mode == kLineEndCrLf && c == '\r')) {
    const int second = getc_unlocked(in);
    const bool pair = second != EOF && is_line_end(second);
    if (second != EOF && !pair) ungetc(second, in);
    // In CR LF mode, CR CR ends only one line; the second CR goes back to end the next, empty one.
    if (mode == kLineEndCrLf && !first_line && pair && !(c == '\r' && second == '\n')) ungetc(second, in);
    if (first_line) {
      mode = (c == '\r' && second == '\n') ? kLineEndCrLf : pair ? kLineEndPair : kLineEndSingle;
    }
  }
  // An empty line is a record unless only line ends follow it.
  if (stored == 0 && only_line_ends_left(in)) {
    while ((c = getc_unlocked(in)) != EOF) {
    }
    return nullptr;
  }
  return buffer;
}

/*
 * Appends formatted text to a registered buffer and cuts it at the capacity. set_nuv_buffer ties
 * the caller's memory to a nuv_buffer, which must not outlive it; nuv_print then moves pos and
 * used forward together, so successive calls build one text.
 */
#include "lists/nuv_print.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/log.h"

void set_nuv_buffer(nuv_buffer& target, int size, char* buffer) {
  if (size <= 0 || buffer == nullptr) {
    target = nuv_buffer{};
    return;
  }
  target.start = buffer;
  target.pos = buffer;
  target.capacity = size;
  target.used = 0;
  buffer[0] = '\0';
}

namespace {

// Appends n bytes, keeping one byte for the NUL; false when they did not fit.
bool put(nuv_buffer& b, const char* text, std::size_t n) {
  // With capacity 16 and 9 bytes used there is room for 6; of ten bytes the first 6 are stored and
  // the result is false.
  const std::size_t room = std::size_t(b.capacity - 1 - b.used);
  const bool fits = n <= room;
  const std::size_t take = fits ? n : room;
  std::memcpy(b.pos, text, take);
  b.pos += take;
  b.used += int(take);
  *b.pos = '\0';
  return fits;
}

}  // namespace

char* nuv_print(nuv_buffer& b, const char* prefix, const char* format, ...) {
  if (b.capacity <= 0) return nullptr;
  bool fits = true;
  if (prefix != nullptr && std::strcmp(prefix, "^") == 0) {
    b.pos = b.start;
    b.used = 0;
    *b.pos = '\0';
  } else if (prefix != nullptr) {
    fits = put(b, prefix, std::strlen(prefix));
  }
  va_list args;
  va_start(args, format);
  // Stops at the first piece that does not fit, so nothing later in the format lands after a cut.
  for (const char* p = format; fits && p != nullptr && *p != '\0'; ++p) {
    if (*p != '%') {
      fits = put(b, p, 1);
      continue;
    }
    char number[24];
    if (p[1] == 's') {
      const char* s = va_arg(args, const char*);
      if (s != nullptr) fits = put(b, s, std::strlen(s));
      p += 1;
    } else if (p[1] == 'd') {
      const int n = std::snprintf(number, sizeof number, "%d", va_arg(args, int));
      fits = put(b, number, std::size_t(n));
      p += 1;
    } else if (p[1] == 'l' && p[2] == 'd') {
      const int n = std::snprintf(number, sizeof number, "%ld", va_arg(args, long));
      fits = put(b, number, std::size_t(n));
      p += 2;
    } else if (p[1] == 'c') {
      const char c = char(va_arg(args, int));
      if (c != '\0') fits = put(b, &c, 1);
      p += 1;
    } else {
      NUVLogErr(-1, "nuv_print()", "POSSIBLE NEW FORMAT", format);
      // Copies just the '%' and takes no argument; the characters after it follow as ordinary text
      // in the next rounds.
      fits = put(b, p, 1);
    }
  }
  va_end(args);
  return fits ? b.start : nullptr;
}

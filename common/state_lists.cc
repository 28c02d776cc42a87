/*
 * Turns the state table into text lists, and a decimal bit mask into loaded marks. Both list
 * functions first empty the output, skip states that are not loaded and write through append_line,
 * which keeps the text NUL-terminated after each line. ams_map2_stc_list writes the row counts
 * that the list functions then test.
 */
#include "common/state_lists.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/state_table.h"

namespace {

// Appends the line of one state when it fits; returns whether it did.
bool append_line(const state_entry& e, char* out, std::size_t size, std::size_t* len) {
  // The longest possible line, a three-digit key with a two-letter code, is 8 characters and a
  // NUL, so n is never more than the buffer holds.
  char line[16];
  const int n = std::snprintf(line, sizeof line, "%d\t%s\r\n", e.key, e.code);
  // The 1 is for the NUL, which the next line overwrites.
  if (n < 0 || *len + static_cast<std::size_t>(n) + 1 > size) return false;
  std::memcpy(out + *len, line, static_cast<std::size_t>(n) + 1);
  *len += static_cast<std::size_t>(n);
  return true;
}

// Reads a whole decimal number; false for any other text.
bool read_decimal(const char* text, unsigned long long* value) {
  // strtoull alone would accept leading blanks and signs, and would wrap "-1" to a huge value.
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoull(text, &end, 10);
  // errno catches a number beyond 64 bits, and *end catches trailing text as in "42a".
  return errno == 0 && *end == '\0';
}

}  // namespace

int ams_ape2_ape_stc_list(const char* key_text, char* out, std::size_t size) {
  if (size > 0) out[0] = '\0';
  unsigned long long key = 0;
  // The range is checked before the cast to int, so a huge number cannot be narrowed into a valid
  // key.
  if (key_text == nullptr || !read_decimal(key_text, &key) || key >= STATE_KEY_END) return 0;
  const state_entry* e = state_by_key(static_cast<int>(key));
  if (e == nullptr || !state_is_loaded(*e)) return 0;
  std::size_t len = 0;
  return append_line(*e, out, size, &len) ? 1 : 0;
}

int ams_stc2_ape_stc_list(const char* text, char* out, std::size_t size) {
  if (size > 0) out[0] = '\0';
  if (text == nullptr) return 0;
  const std::size_t text_len = std::strlen(text);
  if (text_len > 0 && (text[0] < 'A' || text[0] > 'Z')) return 0;
  int count = 0;
  std::size_t len = 0;
  for (const state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    if (!state_is_loaded(*e)) continue;
    const bool listed = text_len == 0 || (text_len == 1 && e->code[0] == text[0]) ||
                        (text_len > 1 && std::strcmp(e->code, text) == 0);
    // A line that does not fit is not counted, but the loop goes on, so a shorter later line can
    // still get in.
    if (listed && append_line(*e, out, size, &len)) ++count;
  }
  return count;
}

int ams_map2_stc_list(const char* text) {
  unsigned long long mask = 0;
  if (text == nullptr || text[0] == '\0' || !read_decimal(text + 1, &mask)) return -1;
  // The whole mask is kept, including bits 62 and 63, which the loop below does not count.
  loaded_states = static_cast<uint64_t>(mask);
  int marked = 0;
  for (int key = 0; key < STATE_COUNT; ++key) {
    if ((mask >> key & 1u) == 0) continue;
    ++marked;
    if (state_entry* e = state_by_key(key)) e->row_count = 1;
  }
  return marked;
}

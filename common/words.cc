/*
 * Splits text into fixed word slots, searches separated lists in place and translates directional
 * codes both ways through fcmn_dir_table. Results go into storage of the caller, and the copies
 * are bounded by the slot or buffer size.
 */
#include "common/words.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"

int fcmn_words(const char* text, fcmn_word_list& words) {
  int count = 0;
  const char* p = text;
  while (fcmn_is_space(*p)) ++p;
  while (*p != '\0' && count < FCMN_MAX_WORDS) {
    int len = 0;
    while (p[len] != '\0' && !fcmn_is_space(p[len]) && len < FCMN_MAX_WORD_LEN) ++len;
    std::memcpy(words[count], p, len);
    words[count][len] = '\0';
    ++count;
    p += len;
    if (!fcmn_is_space(*p)) continue;  // the end, or the rest of a cut word
    while (fcmn_is_space(*p)) ++p;
    // The count is tested again because the word just stored may have taken the last slot.
    if (*p == '\0' && count < FCMN_MAX_WORDS) words[count++][0] = '\0';
  }
  return count;
}

int fcmn_in_list(const char* name, const char* list, char separator) {
  if (name == nullptr || list == nullptr) return 0;
  const std::size_t name_len = std::strlen(name);
  const char* element = list;
  for (;;) {
    std::size_t len = 0;
    while (element[len] != '\0' && element[len] != separator) ++len;
    // Without the length test, the element ST would match the name STR, since only the element's
    // length is compared.
    if (len == name_len && std::strncmp(element, name, len) == 0) return 1;
    if (element[len] == '\0') return 0;
    element += len + 1;
  }
}

bool key_in_comma_list(int key, const char* list) {
  // Holds the longest 32-bit value, -2147483648, which takes 11 characters and a NUL.
  char text[16];
  std::snprintf(text, sizeof text, "%d", key);
  return fcmn_in_list(text, list, ',') != 0;
}

int fcmn_dir_code(const char* text) {
  for (const fcmn_dir_row& row : fcmn_dir_table) {
    if (std::strcmp(text, row.text) == 0) return row.code;
  }
  return FCMN_DIR_NONE;
}

char* fcmn_dir_text(int code, char* buffer, std::size_t size) {
  if (size == 0) return buffer;
  buffer[0] = '\0';
  for (const fcmn_dir_row& row : fcmn_dir_table) {
    if (row.code == code) {
      // strncat adds a NUL after at most size - 1 characters, so NE in 2 bytes becomes N.
      std::strncat(buffer, row.text, size - 1);
      break;
    }
  }
  return buffer;
}

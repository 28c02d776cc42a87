/*
 * Trims, copies and upper-cases field text in plain char arrays with ASCII tests of its own, so
 * the locale has no say. The field copy measures through the trimming routine.
 */
#include "lists/field_text.h"

#include <cstring>

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

char* fcmn_today(char* buffer, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(buffer, 9, "%m/%d/%y", &local);
  return buffer;
}

int fcmn_strip_crlf(char* text) {
  int n = int(std::strlen(text));
  // LF goes before CR, so "ABC\r\n" loses both but "ABC\n\r" loses only its CR.
  if (n > 0 && text[n - 1] == '\n') text[--n] = '\0';
  if (n > 0 && text[n - 1] == '\r') text[--n] = '\0';
  return n;
}

int fcmn_trimmed_length(const char* source, int length) {
  while (length > 0 && is_white(source[length - 1])) --length;
  return length;
}

int fcmn_copy_field(char* destination, const char* source, int source_length, int maximum) {
  int n = fcmn_trimmed_length(source, source_length);
  // The cut follows the trim, so trailing blanks use up none of the maximum.
  if (n > maximum) n = maximum;
  if (n < 0) n = 0;
  std::memcpy(destination, source, std::size_t(n));
  destination[n] = '\0';
  return n;
}

void fcmn_upper(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
  }
}

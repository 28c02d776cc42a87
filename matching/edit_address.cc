/*
 * Rewrites an address text in place in one forward pass: a rule for single characters gives the
 * output byte or drops it, and the loop around it collapses repeats and cuts the last blank. Each
 * input byte gives at most one output byte, so the write index never overtakes the read pointer
 * and no second buffer is needed.
 */
#include "matching/edit_address.h"

#include "common/text.h"

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// The character an input character becomes, or 0 when it is dropped.
char edited(const char* p) {
  const unsigned char c = static_cast<unsigned char>(*p);
  if (is_upper(c) || is_digit(c)) return static_cast<char>(c);
  if (is_lower(c)) return static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case '#':
    case '&':
    case '(':
    case ')':
    case '/':
    case '-':
    case ' ':
      return static_cast<char>(c);
    case '.':
      // Looking one byte ahead stays inside the text: after the last character it meets the NUL,
      // which is no digit.
      return is_digit(static_cast<unsigned char>(p[1])) ? '.' : ' ';
    case ',':
      return ' ';
    default:
      return 0;
  }
}

}  // namespace

char* edit_address(char* text, int trim) {
  if (text == nullptr) return text;
  if (trim != 0) fcmn_squeeze_upper(text);
  if (text[0] == '\0') return text;
  int written = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = edited(p);
    if (c == 0) continue;
    // The test is against the last byte written, not the last one read, so a dropped character
    // does not keep two blanks apart: "A * B" gives "A B".
    if ((c == ' ' || c == '-') && written > 0 && text[written - 1] == c) continue;
    text[written++] = c;
  }
  if (written > 0 && text[written - 1] == ' ') --written;
  text[written] = '\0';
  return text;
}

/*
 * Tidies white space in NUL-terminated texts, inside the caller's buffer. The functions that only
 * shorten copy forward with a write pointer that never passes the read pointer, so they need no
 * second buffer. The one that can lengthen a text copies its result back only once it is known to
 * fit.
 */
#include "common/text.h"

#include <cctype>
#include <cstring>
#include <string>

int fcmn_rtrim(char* text) {
  int n = static_cast<int>(std::strlen(text));
  while (n > 0 && fcmn_is_space(text[n - 1])) --n;
  text[n] = '\0';
  return n;
}

namespace {

int squeeze(char* text, bool upper) {
  char* out = text;
  const char* in = text;
  while (fcmn_is_space(*in)) ++in;
  bool pending_blank = false;
  for (; *in != '\0'; ++in) {
    if (fcmn_is_space(*in)) {
      pending_blank = true;
      continue;
    }
    // The blank waits until another character follows the run, so trailing white space leaves
    // nothing: "a  b " gives "a b", length 3.
    if (pending_blank) *out++ = ' ';
    pending_blank = false;
    *out++ = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*in))) : *in;
  }
  *out = '\0';
  return static_cast<int>(out - text);
}

}  // namespace

int fcmn_squeeze(char* text) { return squeeze(text, false); }
int fcmn_squeeze_upper(char* text) { return squeeze(text, true); }

int fcmn_strip_blanks(char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    if (!fcmn_is_space(*in)) *out++ = *in;
  }
  *out = '\0';
  return static_cast<int>(out - text);
}

int fcmn_squeeze_lines(char* text, std::size_t size) {
  // Built aside first: the result may outgrow the text.
  std::string out;
  const char* in = text;
  while (fcmn_is_space(*in)) ++in;
  while (*in != '\0') {
    if (!fcmn_is_space(*in)) {
      out += *in++;
      continue;
    }
    bool line_break = false;
    // One break anywhere decides for the whole run: "a \t\n  b" gives "a\r\nb".
    for (; fcmn_is_space(*in); ++in) line_break = line_break || fcmn_is_line_break(*in);
    if (*in == '\0') break;  // white space at the end goes
    out += line_break ? "\r\n" : " ";
  }
  if (out.size() + 1 > size) return -1;
  std::memcpy(text, out.c_str(), out.size() + 1);
  return static_cast<int>(out.size());
}

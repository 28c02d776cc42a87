#include "common/text.h"

#include <cctype>
#include <cstring>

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

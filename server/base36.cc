#include "server/base36.h"

#include <algorithm>

char* base36(std::int64_t number, char (&out)[kBase36Size]) noexcept {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Digits are taken from the negative side, which holds INT64_MIN too.
  std::int64_t rest = number < 0 ? number : -number;
  std::size_t n = 0;
  do {
    out[n++] = kDigits[-(rest % 36)];
    rest /= 36;
  } while (rest != 0);
  if (number < 0) out[n++] = '-';
  std::reverse(out, out + n);
  out[n] = '\0';
  return out;
}

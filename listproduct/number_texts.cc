// Base 36 and weight conversions.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "listproduct/utility_exports.h"

// Converts 32-bit numbers to and from base 36 text and weight texts to whole units, reading a null
// pointer as 0 or as an empty text.
const char* ov10TO36(const int32_t* number) {
  // Static, so the next call overwrites the text a caller still holds.
  static char text[8];  // 2^32 - 1 is "1z141z3": 7 digits
  uint32_t n = number != nullptr ? static_cast<uint32_t>(*number) : 0;
  char digits[8];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
    n /= 36;
  } while (n != 0);
  // Digits were produced lowest first: 71 gives z, then 1, and is turned round to "1z".
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  text[count] = '\0';
  return text;
}

int32_t ov36TO10(const char* text) {
  uint32_t value = 0;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const uint32_t digit = c >= '0' && c <= '9' ? c - '0' : static_cast<uint32_t>(c) - 55u;
    value = value * 36u + digit;
  }
  return static_cast<int32_t>(value);
}

int32_t NUVOz_conversion(const char* weight) {
  const char* text = weight != nullptr ? weight : "";
  // "1.5" and "150" both give 937.5, which rounds to 938.
  const double units = std::strchr(text, '.') != nullptr ? std::strtod(text, nullptr) * 625.0
                                                         : static_cast<double>(std::atol(text)) * 6.25;
  return static_cast<int32_t>(units + 0.5);
}

/*
 * Counts running processes by program name, logs the fonts it does not load, and builds the
 * strings that a barcode font prints as Code 128 or interleaved 2 of 5. Both barcode functions
 * empty out first, then check the input, and only then write the start, data, check and stop
 * characters.
 */
#include "lists/small_exports.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <string_view>

#include "common/log.h"
#include "common/paths.h"
#include "platform/process_list.h"

namespace {

// Code 128 symbol values.
constexpr int kStartC = 105;
constexpr int kFnc1 = 102;
constexpr int kStop = 106;
constexpr int kShipToZip = 42;  // application identifier of a ship-to ZIP code

char code128_char(int value) {
  // A data value of 42 becomes 74 ('J'), while START C, 105, becomes 205.
  if (value == 0) return char(194);
  return char(value <= 94 ? value + 32 : value + 100);
}

// name without a trailing ".exe" (any letter case).
std::string_view without_exe(std::string_view name) {
  // A name that is just ".exe" keeps it, so it does not shrink to nothing.
  if (name.size() > 4 && strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0) name.remove_suffix(4);
  return name;
}

// Refusing empty text lets AMSet128 read d[0] and AMSet2of5 call stol without a further check.
bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

int ZentravoActive(const char* name, int32_t* count) {
  const std::string_view wanted = without_exe(name != nullptr ? name : "");
  int32_t n = 0;
  for (const std::string& running : platform::running_executable_names()) {
    const std::string_view base = without_exe(running);
    if (base.size() == wanted.size() && strncasecmp(base.data(), wanted.data(), base.size()) == 0) ++n;
  }
  if (count != nullptr) *count = n;
  return 0;
}

int NUVFont(void) {
  const std::string fonts = nuv_map_path("C:\\NUV\\bin\\PFM052.PFM") + "|" + nuv_map_path("C:\\NUV\\bin\\PFM052.PFB");
  NUVLog("AddFontResource()", fonts.c_str(), "no window system: the font is not loaded");
  return 0;
}

int AMSet128(const char* digits, char* out) {
  if (out == nullptr) return -1;
  out[0] = '\0';
  const std::string_view d = digits != nullptr ? digits : "";
  if (!all_digits(d) || d.size() > static_cast<size_t>(kCode128Digits)) return -1;
  int values[kCode128Digits + 2];
  int n = 0;
  values[n++] = kShipToZip;
  values[n++] = d[0] - '0';
  for (size_t i = 1; i < d.size(); i += 2) {
    // "12345" gives 1 alone, then 23 and 45; in "7001" the last 1 has no partner and stands alone.
    values[n++] = i + 1 < d.size() ? (d[i] - '0') * 10 + (d[i + 1] - '0') : d[i] - '0';
  }
  int check = kStartC + kFnc1;
  char* p = out;
  *p++ = code128_char(kStartC);
  *p++ = code128_char(kFnc1);
  for (int i = 0; i < n; ++i) {
    // START C and FNC1 both have weight 1, so 42 at i = 0 has weight 2 and the first digit weight
    // 3.
    check += values[i] * (i + 2);
    *p++ = code128_char(values[i]);
  }
  *p++ = code128_char(check % 103);
  *p++ = code128_char(kStop);
  *p = '\0';
  return 0;
}

int AMSet2of5(int32_t* check, const char* number, char* out) {
  if (out == nullptr) return -1;
  out[0] = '\0';
  const std::string_view text = number != nullptr ? number : "";
  const int32_t check_value = check != nullptr ? *check : 0;
  if (!all_digits(text) || text.size() > 8 || check_value < 0 || check_value > 94) return -1;
  const long n = std::stol(std::string(text));
  char* p = out;
  *p++ = char(197);
  // Dividing from the top pads short numbers with zero pairs: 7 gives 0, 0, 0, 7.
  for (const long divisor : {1000000L, 10000L, 100L, 1L}) {
    const int v = int(n / divisor % 100);
    *p++ = char(v < 95 ? v + 32 : v + 97);
  }
  if (check_value != 0) *p++ = char(check_value + 32);
  *p++ = char(198);
  *p = '\0';
  return 0;
}

NUV_EXPORT_UNDERSCORE(ZentravoActive)
NUV_EXPORT_UNDERSCORE(NUVFont)
NUV_EXPORT_UNDERSCORE(AMSet128)
NUV_EXPORT_UNDERSCORE(AMSet2of5)

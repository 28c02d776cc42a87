// The Intelligent Mail barcode letters for the front end, through the
// presort program's own encoder.
#include <cstring>
#include <string_view>

#include "listproduct/utility_exports.h"
#include "presort/core/imb_code.h"

namespace {

constexpr size_t kRoutingChars = 11;  // ZIP+4 and delivery point

// The first `chars` characters of a caller's text (null counts as empty).
std::string_view leading(const char* text, size_t chars) {
  return text != nullptr ? std::string_view(text, ::strnlen(text, chars)) : std::string_view("");
}

}  // namespace

int32_t orvxIMB(const char* tracking, const char* routing, char* out) {
  char bars[kImbBarCount + 1];
  std::memset(bars, ' ', kImbBarCount);
  bars[kImbBarCount] = '\0';
  const int result = ImbCode(leading(tracking, kImbTrackingDigits), leading(routing, kRoutingChars), bars);
  if (out != nullptr) std::memcpy(out, bars, sizeof bars);
  return result;
}

// Finding and cleaning characters outside printable ASCII.
#include <cstring>
#include <string>

#include "listproduct/utility_exports.h"

namespace {

constexpr size_t kScrubChars = 256;

bool printable(unsigned char c) { return c >= 32 && c <= 126; }

// The plain letter of a Windows-1252 code from 127 to 255; 0 drops it.
// One row per run of codes: first, last, letter.
char plain_letter(unsigned char c) {
  struct run {
    unsigned char first, last;
    char letter;
  };
  // Codes between the runs have no plain letter and are dropped, for example 128 and 198.
  static constexpr run kRuns[] = {
      {159, 159, 'Y'}, {192, 197, 'A'}, {200, 203, 'E'}, {204, 207, 'I'}, {209, 209, 'N'}, {210, 214, 'O'},
      {217, 220, 'U'}, {221, 221, 'Y'}, {224, 229, 'a'}, {232, 235, 'e'}, {236, 239, 'i'}, {241, 241, 'n'},
      {242, 246, 'o'}, {249, 252, 'u'}, {253, 253, 'y'}, {255, 255, 'y'},
  };
  for (const run& r : kRuns) {
    if (c >= r.first && c <= r.last) return r.letter;
  }
  return 0;
}

}  // namespace

int32_t orvxNonPrintable(const char* text) {
  if (text == nullptr) return -1;
  for (int32_t i = 0; text[i] != '\0'; ++i) {
    if (!printable(static_cast<unsigned char>(text[i]))) return i;
  }
  return -1;
}

// The result is either the caller's own pointer or the static buffer. It is good only while the
// input lives, or until the next call that has to clean a text.
const char* orvxAsciiScrub(const char* text) {
  static std::string cleaned;
  if (text == nullptr) return "";
  const int32_t first = orvxNonPrintable(text);
  // A text with nothing to clean comes back at full length; the 256 limit applies to cleaned
  // copies only.
  if (first < 0) return text;
  cleaned.assign(text, first < static_cast<int32_t>(kScrubChars) ? first : kScrubChars);
  for (const char* p = text + first; *p != '\0' && cleaned.size() < kScrubChars; ++p) {
    // The byte is made unsigned because char may be signed, and bytes above 127 would then compare
    // as negative and be dropped as control characters.
    const auto c = static_cast<unsigned char>(*p);
    if (printable(c)) {
      cleaned += static_cast<char>(c);
    } else if (c > 126) {
      if (const char letter = plain_letter(c)) cleaned += letter;
    }
  }
  return cleaned.c_str();
}

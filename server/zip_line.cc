/*
 * Walks back from the end of the line to its last word, tests a copy of that word, and hands what
 * remains to the squeezing copy. Whether that copy comes out empty decides both the result and
 * whether the ZIP is kept.
 */
#include "server/zip_line.h"

#include <cstring>
#include <string_view>

#include "common/last_line.h"
#include "common/text.h"

namespace {

// Copies text into out, cut to fit, with white space squeezed.
void copy_squeezed(std::string_view text, char (&out)[kAddressLineSize]) {
  const std::size_t n = text.size() < sizeof out - 1 ? text.size() : sizeof out - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  (void)fcmn_squeeze(out);
}

bool is_zip_word(std::string_view word) {
  char text[kZipLineZipSize];
  // Leaves room for the NUL: ten characters, as in "12345-6789", go on to the parser, eleven are
  // refused before the copy.
  if (word.size() >= sizeof text) return false;
  std::memcpy(text, word.data(), word.size());
  text[word.size()] = '\0';
  char zip[AMS_ZIP_SIZE];
  char zip4[AMS_ZIP4_SIZE];
  return read_zip_part(text, zip, zip4);
}

}  // namespace

int split_zip_line(const char* line, char (&city_state)[kAddressLineSize], char (&zip)[kZipLineZipSize]) noexcept {
  city_state[0] = '\0';
  zip[0] = '\0';
  std::string_view text = line != nullptr ? line : "";
  while (!text.empty() && fcmn_is_space(text.back())) text.remove_suffix(1);
  std::size_t start = text.size();
  while (start > 0 && !fcmn_is_space(text[start - 1])) --start;
  const std::string_view last_word = text.substr(start);
  if (is_zip_word(last_word)) {
    std::memcpy(zip, last_word.data(), last_word.size());
    zip[last_word.size()] = '\0';
    text = text.substr(0, start);
  }
  copy_squeezed(text, city_state);
  if (city_state[0] != '\0') return 1;
  // For "78701" alone, start is 0 and no text remains, so the ZIP copied above is dropped again.
  zip[0] = '\0';
  return 0;
}

/*
 * Copies the text in one pass: each line is split from its line end, cut after its first '=' when
 * its key names a credential, and written with its end put back.
 */
#include "server/config_copy.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Keep these in upper case: holds_word raises only the letters of the text, so a lower-case entry
// would not match.
constexpr std::string_view kCredentialWords[] = {"PASSWORD", "PASSWD", "PWD", "SECRET", "TOKEN", "USER"};

bool holds_word(std::string_view text, std::string_view word) {
  const auto at = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  });
  return at != text.end();
}

}  // namespace

bool config_line_names_credential(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, equals);
  return std::any_of(std::begin(kCredentialWords), std::end(kCredentialWords),
                     [&](std::string_view word) { return holds_word(key, word); });
}

std::size_t copy_config_without_credentials(std::string_view file, char* out) {
  std::size_t written = 0;
  while (!file.empty()) {
    const std::size_t newline = file.find('\n');
    // A last line without a newline takes all that remains, which ends the loop.
    const std::size_t line_size = newline == std::string_view::npos ? file.size() : newline + 1;
    std::string_view line = file.substr(0, line_size);
    file.remove_prefix(line_size);
    std::string_view end;  // the line end: "", "\n" or "\r\n"
    if (!line.empty() && line.back() == '\n') {
      end = line.size() >= 2 && line[line.size() - 2] == '\r' ? line.substr(line.size() - 2) : line.substr(line.size() - 1);
      line.remove_suffix(end.size());
    }
    // "DB_PASSWORD=a=b" becomes "DB_PASSWORD=", since the cut is at the first '='.
    if (config_line_names_credential(line)) line = line.substr(0, line.find('=') + 1);
    // A default-made end has a null data pointer, which memcpy must not get even for zero bytes.
    for (const std::string_view part : {line, end}) {
      if (!part.empty()) std::memcpy(out + written, part.data(), part.size());
      written += part.size();
    }
  }
  return written;
}

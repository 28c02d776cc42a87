#include "installer/wildcard.h"

#include <cctype>

namespace {

bool same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Iterative match with one back-tracking point: the last '*' seen.
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same_letter(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool member_matches(std::string_view pattern, std::string_view member_name) {
  if (pattern.find('/') == std::string_view::npos) {
    const size_t slash = member_name.rfind('/');
    if (slash != std::string_view::npos) member_name.remove_prefix(slash + 1);
  }
  if (wildcard_match(pattern, member_name)) return true;
  // As in the command interpreter, a final ".*" also matches a name
  // without any extension ("*.*" is every file).
  return pattern.ends_with(".*") && member_name.find('.') == std::string_view::npos &&
         wildcard_match(pattern.substr(0, pattern.size() - 2), member_name);
}

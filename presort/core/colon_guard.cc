/*
 * Returns a cleaned copy of a text and remembers the reported keys, so a repeated text does not
 * fill the log.
 */
#include "presort/core/colon_guard.h"

#include <algorithm>

#include "common/log.h"

std::string colon_guard::clean(std::string_view text, std::string_view key) {
  std::string out(text);
  if (text.find(separator_) == std::string_view::npos) return out;
  std::replace(out.begin(), out.end(), separator_, ' ');
  if (logged_.find(key) == logged_.end()) {
    // The key is copied into the set, so the caller's view need not outlive the call.
    logged_.emplace(key);
    const char* name = separator_ == '\t' ? "TAB" : "':'";
    const std::string warning = std::string("WARNING: ") + name + " replaced by a blank in " + std::string(key);
    NUVLog(location_, warning.c_str(), nullptr);
  }
  return out;
}

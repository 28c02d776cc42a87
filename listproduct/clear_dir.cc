/*
 * Deletes the files in a directory whose names match a wildcard. orvxClearDir maps the caller's
 * path, splits it into directory and name pattern, and hands both to clear_dir. The first pass
 * deletes and counts; the second runs only when the first found matches, and shows whether
 * anything is left.
 */
#include "listproduct/clear_dir.h"

#include <fnmatch.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/log.h"
#include "common/paths.h"
#include "listproduct/caller_text.h"

namespace {

namespace fs = std::filesystem;

int32_t log_error(const char* what, const std::error_code& ec) {
  char text[128];
  std::snprintf(text, sizeof text, "%s error. Error is %u\n", what, static_cast<unsigned>(ec.value()));
  NUVLogErr(-1, "clear_dir()", text, nullptr);
  return -1;
}

int32_t clear_dir(const fs::path& dir, const std::string& name_pattern) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return log_error("FindFirstFile", ec);
  int32_t count = 0;
  // When increment fails it sets ec and turns the iterator into the end iterator, so the loop
  // stops and ec is tested after it. Deletes use an error code of their own to keep ec for the
  // listing.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (fnmatch(name_pattern.c_str(), path.filename().c_str(), FNM_CASEFOLD) != 0) continue;
    const std::string text = std::string(count == 0 ? "First" : "Next") + " file name is " + path.string() + "\n";
    NUVLog(nullptr, text.c_str(), nullptr);
    std::error_code not_reported;
    if (!it->is_directory(not_reported)) fs::remove(path, not_reported);
    ++count;
  }
  if (ec) return log_error("FindNextFile", ec);
  return count;
}

}  // namespace

int32_t orvxClearDir(const char* pattern) {
  const fs::path full = nuv_map_path(caller_text(pattern));
  const std::string names = full.filename().string();
  const int32_t first = clear_dir(full.parent_path(), names.empty() ? "*" : names);
  if (first <= 0) return first;
  return clear_dir(full.parent_path(), names.empty() ? "*" : names) == 0 ? 0 : first;
}

/*
 * Appends entries to one log whose path stays in a global between calls. Each write opens and
 * closes the file, so no handle is held.
 */
#include "installer/setup_log.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/paths.h"
#include "platform/file.h"

namespace {

std::string g_log_path;

std::string default_path() { return nuv_path("log/upgrader.log"); }

bool write(const char* mode, const std::string& text) {
  std::FILE* f = platform::open_file(g_log_path.c_str(), mode);
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The close runs even after a short write, and its result counts because buffered text may fail
  // to reach the file only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool setup_log_open(const char* path) {
  if (path == nullptr || path[0] == '\0') {
    g_log_path = default_path();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(g_log_path).parent_path(), ec);
    return write("we", "*** INTERNAL SETUP ***\n\n");
  }
  g_log_path = nuv_map_path(path);
  // Writing nothing still opens the file, which proves it can be appended to.
  return write("ae", "");
}

bool setup_log_reopen() {
  if (g_log_path.empty()) return setup_log_open(nullptr);
  return write("ae", "");
}

bool setup_log(const char* title, const std::string& text) {
  // An entry before any open goes to the default path, appended without a fresh header.
  if (g_log_path.empty()) g_log_path = default_path();
  if (title != nullptr) return write("ae", std::string(title) + " *** " + text + "\n");
  const std::string rule(80, '+');
  return write("ae", "\n\n\n\n" + rule + "\n" + text + "\n" + rule + "\n");
}

std::string setup_log_path() { return g_log_path; }

/*
 * Builds paths by joining a root from the environment with a relative part. The root is taken as
 * it is set; in nuv_path and nuv_map_path the rest has its backslashes turned before join puts a
 * slash between the two.
 */
#include "common/paths.h"

#include <cctype>
#include <cstdlib>

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // Returned as a copy, because a later change of the environment may invalidate the text getenv
  // points to.
  return (v != nullptr && v[0] != '\0') ? std::string(v) : std::string(fallback);
}

namespace {

// Leading slashes are dropped, so "/opt/nuv" and "/log" give "/opt/nuv/log". An empty relative
// part returns the base with no slash added.
std::string join(std::string base, std::string_view relative) {
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  if (relative.empty()) return base;
  if (base.empty() || base.back() != '/') base += '/';
  base += relative;
  return base;
}

// Only the text is upper-cased, so the prefix must be given in capitals. "C:\NUVX" does not match
// "C:\NUV".
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  // The prefix must end at a separator or at the end of the text.
  return text.size() == prefix.size() || text[prefix.size()] == '\\' || text[prefix.size()] == '/';
}

std::string slashes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

}  // namespace

std::string nuv_root() { return env_or("NUV_ROOT", "/opt/nuv"); }
std::string nuv_media() { return env_or("NUV_MEDIA", "/media/nuv"); }

std::string nuv_path(std::string_view relative) { return join(nuv_root(), slashes(relative)); }

std::string nuv_map_path(std::string_view original) {
  constexpr std::string_view kRoot = "C:\\NUV";
  constexpr std::string_view kMedia = "C:\\DVD";
  if (starts_with_nocase(original, kRoot)) return join(nuv_root(), slashes(original.substr(kRoot.size())));
  if (starts_with_nocase(original, kMedia)) return join(nuv_media(), slashes(original.substr(kMedia.size())));
  return slashes(original);
}

std::string nuv_run_path(std::string_view name) {
  const char* run = std::getenv("NUV_RUN");
  // The name is joined unchanged; its backslashes are not turned.
  return join(run != nullptr && run[0] != '\0' ? std::string(run) : nuv_path("run"), name);
}

// The front end's desktop services on a machine without a window system.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/paths.h"
#include "listproduct/caller_text.h"
#include "listproduct/utility_exports.h"
#include "platform/host.h"
#include "platform/process.h"

namespace {

constexpr size_t kOpenTargetMax = 255;
constexpr size_t kHostChars = 31;

// The path of xdg-open in PATH, or "" when it is not installed.
std::string find_opener() {
  const std::string path = caller_text(std::getenv("PATH"));
  size_t start = 0;
  // The test is <= so that an empty last entry is still tried: in "/usr/bin:" start ends up equal
  // to the size. Such an entry means the current folder, hence the "." below.
  while (start <= path.size()) {
    const size_t end = path.find(':', start);
    const std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/xdg-open";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// Opens target with xdg-open as one argument (no shell reads it).
void open_with_desktop(const std::string& target, const char* routine) {
  const std::string opener = find_opener();
  if (opener.empty()) {
    NUVLog(routine, "no xdg-open: not opened", target.c_str());
    return;
  }
  // A failure goes to the log only. The callers return 0 all the same, so their 0 means the target
  // was accepted, not that it was opened.
  if (platform::run_program({opener, target}) != 0) NUVLog(routine, "xdg-open failed", target.c_str());
}

}  // namespace

int32_t orvxHost(char* out) {
  if (out == nullptr) return 1;
  // The caller's buffer must hold 32 characters with the final null. When no name can be had it
  // gets an empty string, and the result is still 1.
  if (!platform::host_name(out, kHostChars + 1)) out[0] = '\0';
  return 1;
}

int32_t orvxInitLog(const char* path, const char* name) { return NUVLogInit(path, name, 0); }

int32_t orvxFont(void) {
  NUVLog("orvxFont", "no window system: fonts not registered", nullptr);
  return 0;
}

int32_t orvxHtml(const char* page) {
  namespace fs = std::filesystem;
  // Both paths are normalised before they are compared, so that "a/../../x" shows where it really
  // leads.
  const fs::path help = fs::path(nuv_path("help")).lexically_normal();
  const std::string name = nuv_map_path(caller_text(page));
  const fs::path target = (help / name).lexically_normal();
  // The page must stay inside the help folder: "../x" and "/x" do not.
  const auto [end, rest] = std::mismatch(help.begin(), help.end(), target.begin(), target.end());
  if (name.empty() || fs::path(name).is_absolute() || end != help.end() || rest == target.end() ||
      !target.has_filename() ||
      target.string().size() > kOpenTargetMax) {
    NUVLogErr(-1, "orvxHtml()", caller_text(page).c_str(), "help page outside the help folder refused");
    return -1;
  }
  open_with_desktop(target.string(), "orvxHtml");
  return 0;
}

int32_t orvxLINK(const char* target) {
  const std::string t = caller_text(target);
  // Unlike orvxHtml, this refusal writes no log line; the -1 is its only sign.
  if (t.empty() || t.size() > kOpenTargetMax) return -1;
  open_with_desktop(t, "orvxLINK");
  return 0;
}

// The result is pointer-sized, unlike that of the other calls here, and 0 stands for no window
// found.
intptr_t orvxFindWindow(void) {
  NUVLog("orvxFindWindow", "no window system: no window \" Orvalis\"", nullptr);
  return 0;
}

int32_t orvxActiveWindow(void) {
  NUVLog("orvxActiveWindow", "no window system: focus not changed", nullptr);
  return 0;
}

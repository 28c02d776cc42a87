#include "common/scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "common/paths.h"

namespace {

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A part that names no directory to make.
bool skipped_part(std::string_view prefix) {
  const std::size_t slash = prefix.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? prefix : prefix.substr(slash + 1);
  const bool drive = last.size() == 2 && last[1] == ':' && slash == std::string_view::npos;
  return last.empty() || last == "." || last == ".." || drive;
}

// Treats one leading part (or the whole path): 0, -3 or -5.
int make_part(const std::string& part) {
  if (skipped_part(part)) return FCMN_SCRATCH_OK;
  if (is_file(part)) return FCMN_SCRATCH_PART_IS_FILE;
  if (fcmn_access(part.c_str())) return FCMN_SCRATCH_OK;
  ::mkdir(part.c_str(), 0777);  // a concurrent maker may win; access decides
  return fcmn_access(part.c_str()) ? FCMN_SCRATCH_OK : FCMN_SCRATCH_CANNOT_MAKE;
}

}  // namespace

int fcmn_exists(const char* path) {
  struct stat st;
  const int found = ::stat(path, &st) == 0 ? 1 : 0;
  errno = 0;
  return found;
}

int fcmn_access(const char* path) { return ::access(path, F_OK) == 0 ? 1 : 0; }

int fcmn_mk_scratch_dir(const char* path) {
  std::string mapped = nuv_map_path(path);
  if (is_file(mapped)) return FCMN_SCRATCH_PATH_IS_FILE;
  // The root "/" of an absolute path is no part of its own.
  for (std::size_t slash = mapped.find('/', 1); slash != std::string::npos; slash = mapped.find('/', slash + 1)) {
    const int result = make_part(mapped.substr(0, slash));
    if (result != FCMN_SCRATCH_OK) return result;
  }
  const int result = make_part(mapped);
  if (result != FCMN_SCRATCH_OK) return result;
  errno = 0;
  return FCMN_SCRATCH_OK;
}

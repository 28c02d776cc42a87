/*
 * Opens a file for reading by name, falling back to a match that ignores ASCII letter case.
 * open_nocase tries the exact spelling first and scans the folder only when that does not exist,
 * so an exact match wins and costs no scan.
 */
#include "platform/file_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/fault.h"

namespace platform {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_nocase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    // The end of b is tested first, so a shorter b never gets read past its terminator.
    if (b[i] == '\0' || ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return b[i] == '\0';
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int open_read(const std::string& path) {
  int fd;
  // A signal can interrupt open before it finishes; only that error is retried.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The first entry of the folder, in byte order, whose name equals `name`
// ignoring letter case; nullopt with errno set when there is none.
std::optional<std::string> find_nocase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(dir)) {
    // readdir promises no order, so keeping the smallest name makes the choice repeatable: of
    // DATA.TXT and Data.txt, DATA.TXT wins.
    if (equal_nocase(name, e->d_name) && (!best || *best > e->d_name)) best = e->d_name;
  }
  ::closedir(dir);
  if (!best) errno = ENOENT;
  return best;
}

}  // namespace

int open_nocase(const std::string& folder, const std::string& name, std::string* opened) {
  if (fault_fires(sys_op::open)) return -1;
  // A name with a slash would leave the folder.
  if (name.empty() || name.find('/') != std::string::npos) {
    errno = EINVAL;
    return -1;
  }
  std::string path = join(folder, name);
  int fd = open_read(path);
  // Other errors, such as a denied permission, are returned as they are and do not select a
  // differently spelled file.
  if (fd < 0 && errno == ENOENT) {
    const std::optional<std::string> found = find_nocase(folder, name);
    if (!found) return -1;
    path = join(folder, *found);
    fd = open_read(path);
  }
  if (fd >= 0 && opened != nullptr) *opened = path;
  return fd;
}

bool close_file(int fd) noexcept { return ::close(fd) == 0; }

}  // namespace platform

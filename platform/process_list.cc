/*
 * Lists the names of running programs by walking the numeric folders of /proc. For each one it
 * tries up to three sources in turn and drops the process when no name results; several processes
 * of one program give as many entries.
 */
#include "platform/process_list.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace platform {

namespace {

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string executable_of(const std::string& proc) {
  char target[4096];
  const ssize_t n = ::readlink((proc + "/exe").c_str(), target, sizeof target - 1);
  if (n > 0) {
    std::string path(target, size_t(n));
    constexpr std::string_view kDeleted = " (deleted)";
    // Linux adds this ending to the link once the file has been removed: "/usr/bin/foo (deleted)"
    // is cut to "/usr/bin/foo".
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return base_name(path);
  }
  std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
  std::string first;
  // Arguments are separated by zero bytes, so this reads just the first.
  std::getline(cmdline, first, '\0');
  if (!first.empty()) return base_name(first);
  std::ifstream comm(proc + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::vector<std::string> running_executable_names() {
  std::vector<std::string> names;
  DIR* dir = ::opendir("/proc");
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string name = executable_of("/proc/" + pid);
    if (!name.empty()) names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

}  // namespace platform

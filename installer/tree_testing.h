// For the installer's tests: the files of a folder tree with their contents.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/test_support.h"

namespace installer_testing {

// Every regular file under `root` with its contents, by relative path;
// symbolic links count as files with the contents "->TARGET". Empty when
// the folder does not exist.
inline std::map<std::string, std::string> tree_files(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    if (e.is_symlink()) {
      files[rel] = "->" + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      files[rel] = nuvtest::read_file(e.path().string());
    }
  }
  return files;
}

}  // namespace installer_testing

/*
 * Checks a data version and turns a configured folder into a path on this system.
 */
#include "refdata/zip4_data_folder.h"

#include <cstring>

#include "common/paths.h"

bool zip4_valid_data_version(const char* version) {
  if (version == nullptr || std::strlen(version) != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (version[i] < '0' || version[i] > '9') return false;
  }
  return true;
}

std::string zip4_data_folder(const char* directory, const char* version) {
  std::string folder = directory != nullptr ? directory : "";
  // Only a trailing "%v" counts: "ams%v" with "0124" gives "ams0124". The version is inserted
  // unchecked and must not be null then.
  if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, "%v") == 0) {
    folder.replace(folder.size() - 2, 2, version);
  }
  return nuv_map_path(folder);
}

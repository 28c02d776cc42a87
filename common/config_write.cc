// WriteConfig: saves nuv_config in the layout of config_write_layout.
#include <cerrno>
#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/config_keys.h"
#include "common/paths.h"
#include "platform/file.h"

namespace {

void write_layout(std::FILE* out, const nuv_config_record& record) {
  for (const config_write_row& line : config_write_layout) {
    if (line.section != nullptr) {
      std::fputs(line.section, out);
      continue;
    }
    const CONFIG_KEY* row = config_key_find(line.key);
    if (row != nullptr && row->binding.write != nullptr) row->binding.write(out, row->key, record);
  }
}

}  // namespace

int WriteConfig(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  const std::string file = nuv_map_path(path);
  // Written beside the file and renamed over it once whole, so a full disk
  // or a crash never leaves half a configuration.
  const std::string temp = file + ".tmp";
  std::FILE* out = platform::open_file(temp.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "\nERROR %d: Opening config file: %s\n", errno, file.c_str());
    return 0;
  }
  write_layout(out, nuv_config);
  int error = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) error = errno != 0 ? errno : EIO;
  if (std::fclose(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error == 0 && std::rename(temp.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "\nERROR %d: Writing config file: %s\n", error, file.c_str());
    return 0;
  }
  return 1;
}

#include "server/ps3553_merge_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "common/paths.h"
#include "platform/file.h"
#include "refdata/amsii_status.h"
#include "server/server_state.h"

namespace {

constexpr const char* kWhere = "prepare_3553()";

// A date as the file writes it.
int log_file_failure(int error, const std::string& path) {
  NUVLogErr(error, kWhere, path.c_str(), std::strerror(error));
  return -1;
}

// Writes `text` as the whole file at `path`: into a file of this thread's
// own beside it, renamed over `path` once written and closed.
int write_whole(const std::string& path, const std::string& text) {
  const std::string own = path + ".tmp" + std::to_string(gettid());
  std::FILE* out = platform::open_file(own.c_str(), "w");
  if (out == nullptr) return log_file_failure(errno, path);
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) error = errno;
  if (std::fclose(out) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(own.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    std::remove(own.c_str());
    return log_file_failure(error, path);
  }
  return 0;
}

}  // namespace

int prepare_3553(const server_state& server, bool use_global) {
  ps3553_counts counts;
  counts.add_all(server.counters);
  // Without pool threads the slots count nothing, so their sum is the
  // global set alone in single mode too.
  if (!use_global) {
    for (const auto& slot : server.pool) counts.add_all(slot->counters);
    for (const auto& slot : server.pers) counts.add_all(slot->counters);
  }
  const char* version = amsii_data_version();
  const std::string line = ps3553_merge_line(counts, version, today_daynum(nullptr, nullptr, nullptr));
  if (line.empty()) {
    NUVLogErr(-1, kWhere, "no usable data version or date", version);
    return -1;
  }
  return write_whole(nuv_path(std::string("ps3553_") + version + ".dat"), line);
}

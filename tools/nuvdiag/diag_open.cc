#include "tools/nuvdiag/diag_open.h"

#include <cstdio>

#include "common/config.h"
#include "refdata/amsii_status.h"
#include "refdata/refdata_open.h"
#include "refdata/restricted_svcs.h"

namespace {

// The server's folder for a data path that is not configured.
constexpr const char* kDefaultDataPath = "C:\\NUV\\ams%v";

void default_path(char (&path)[64 + 1]) {
  if (path[0] == '\0') std::snprintf(path, sizeof path, "%s", kDefaultDataPath);
}

}  // namespace

int diag_open_reference_data(std::string_view name, const std::string& config, const std::string& host) {
  const int name_length = static_cast<int>(name.size());
  if (!config.empty()) {
    char message[kConfigMessageSize];
    ReadConfig(config.c_str(), 1, message, 1);
    if (message[0] != '\0') {
      std::fputs(message, stderr);
      return 1;
    }
  }
  default_path(nuv_config.ZP4_PATH);
  default_path(nuv_config.LAX_PATH);
  default_path(nuv_config.LOT_PATH);
  default_path(nuv_config.DPV_PATH);
  const int rc = ZtOpen("C:\\NUV\\bin", host.empty() ? nullptr : host.c_str(), nuv_config.LOAD_KEYS,
                        nuv_config.SVC_ENABLE, nuv_config.Z4_DPV_CACHE, nuv_config.DPV_PATH, nuv_config.LAX_PATH,
                        nuv_config.ZP4_PATH, nuv_config.LOT_PATH);
  if (rc != 0) {
    std::fprintf(stderr, "nuvdiag %.*s: ZtOpen() failure rc=%d\n", name_length, name.data(), rc);
    return 1;
  }
  // A failed preload only leaves the database cache cold: reported, not fatal.
  if (suitelink_available() != 0) {
    if (const int keys = load_slk_keys(); keys != 0) {
      std::fprintf(stderr, "nuvdiag %.*s: load_slk_keys() failure rc=%d\n", name_length, name.data(), keys);
    }
  }
  return 0;
}

#include "refdata/configured_open.h"

#include <cstdio>

#include "common/config.h"
#include "common/log.h"
#include "refdata/amsii_status.h"
#include "refdata/refdata_open.h"
#include "refdata/restricted_svcs.h"

namespace {

// The server's folder for a data path that is not configured.
constexpr const char* kDefaultDataPath = "C:\\NUV\\ams%v";

// The server's "Tuning enabled" bit of SVC_ENABLE (the diagnostic bit).
constexpr int kTuningBit = 2;

// Logs a configured path under its title; an unset one gets the default.
void server_path(const char* title, char (&path)[64 + 1]) {
  if (path[0] != '\0') {
    NUVLog(title, path, nullptr);
  } else {
    std::snprintf(path, sizeof path, "%s", kDefaultDataPath);
  }
}

}  // namespace

configured_open open_configured_data(const std::string& config, const std::string& host) {
  configured_open outcome;
  if (!config.empty()) {
    char message[kConfigMessageSize];
    ReadConfig(config.c_str(), 1, message, 1);
    if (message[0] != '\0') {
      outcome.config_message = message;
      return outcome;
    }
  }
  server_path("ZP4_path:", nuv_config.ZP4_PATH);
  server_path("LAX_path:", nuv_config.LAX_PATH);
  server_path("LOT_path:", nuv_config.LOT_PATH);
  server_path("DPV_path:", nuv_config.DPV_PATH);
  if ((nuv_config.SVC_ENABLE & kTuningBit) != 0) NUVLog("Tuning enabled", nullptr, nullptr);
  outcome.open_rc = ZtOpen("C:\\NUV\\bin", host.empty() ? nullptr : host.c_str(), nuv_config.LOAD_KEYS,
                           nuv_config.SVC_ENABLE, nuv_config.Z4_DPV_CACHE, nuv_config.DPV_PATH, nuv_config.LAX_PATH,
                           nuv_config.ZP4_PATH, nuv_config.LOT_PATH);
  if (outcome.open_rc == 0 && suitelink_available() != 0) outcome.slk_keys_rc = load_slk_keys();
  return outcome;
}

/*
 * Turns environment variables into the settings of the database connection and the EWS load. Text
 * settings go through env_or with their default, numbers through env_number, which also checks the
 * range, and the two file paths fall back to a mapped default path. Nothing is cached here, so a
 * changed variable counts from the next call.
 */
#include "refdata/amsii_settings.h"

#include <cctype>
#include <cstdlib>

#include "common/config.h"
#include "common/paths.h"

amsii_account amsii_account_settings() {
  return amsii_account{env_or("NUV_AMS_USER", "qezub"), env_or("NUV_AMS_PASSWORD", "qezub"),
                       env_or("NUV_AMS_DATABASE", "usa")};
}

namespace {

// The whole text must be a number: "30s" stops strtol at the 's' and gives the fallback. A number
// too large for long comes back as LONG_MAX, which is above high and falls back too.
int env_number(const char* name, int fallback, int low, int high) {
  const std::string text = env_or(name, "");
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) return fallback;
  return static_cast<int>(value);
}

}  // namespace

int amsii_reconnect_ms() { return env_number("NUV_AMS_RECONNECT_MS", 250, 1, 60000); }

int amsii_timeout_seconds() { return env_number("NUV_AMS_TIMEOUT", 30, 1, 3600); }

std::string amsii_host_setting() { return env_or("NUV_AMS_HOST", ""); }

std::string amsii_configured_host() { return nuv_config.SVC_HOST; }

std::string ews_file_path() {
  const char* v = std::getenv("NUV_EWS_FILE");
  return (v != nullptr && v[0] != '\0') ? std::string(v) : nuv_map_path("C:\\NUV\\USPS.EWS");
}

std::string ews_load_file_path() {
  const char* v = std::getenv("NUV_EWS_LOAD_FILE");
  return (v != nullptr && v[0] != '\0') ? std::string(v) : nuv_map_path("C:\\NUV\\LOAD.EWS");
}

// Callers put the name into SQL without quotes, so blanks, semicolons and quotes must fail here.
// The casts to unsigned char matter because the ctype functions are undefined for negative values.
bool amsii_valid_identifier(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  const auto first = static_cast<unsigned char>(name[0]);
  if (!std::isalpha(first) && first != '_') return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && u != '_') return false;
  }
  return true;
}

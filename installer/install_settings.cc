/*
 * Reads each setting from the environment at the time of the call, so a change takes effect on the
 * next one. Numbers pass through one strict parser that falls back to a default, and folders are
 * built below the root by nuv_path.
 */
#include "installer/install_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "common/paths.h"

namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// The setting `name` as a whole decimal number, or `fallback`.
uint64_t number_setting(const char* name, uint64_t fallback) {
  const std::string text = environment(name);
  // Checked before strtoull, which would accept leading blanks and a sign and turn "-1" into a
  // huge value.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  // strtoull leaves errno alone on success, so an old ERANGE would look like an overflow.
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  return errno == ERANGE ? fallback : v;
}

}  // namespace

extract_limits extract_limits_from_settings() {
  extract_limits limits;
  limits.max_bytes = number_setting("NUV_EXTRACT_MAX_BYTES", limits.max_bytes);
  limits.max_ratio = number_setting("NUV_EXTRACT_MAX_RATIO", limits.max_ratio);
  limits.free_margin = number_setting("NUV_EXTRACT_FREE_MARGIN", limits.free_margin);
  return limits;
}

int install_lock_wait_seconds() {
  constexpr uint64_t kDefault = 30, kMost = 24 * 3600;
  // Capped while still 64 bits wide, so the cast to int cannot overflow: 100000 gives 86400.
  return static_cast<int>(std::min(number_setting("NUV_INSTALL_LOCK_WAIT", kDefault), kMost));
}

std::string data_archive_password() { return environment("NUV_DATA_PASSWORD"); }
std::string lacs_archive_password() { return environment("NUV_LACS_PASSWORD"); }

std::string download_folder() { return nuv_path("download"); }
std::string download_temp_folder() { return nuv_path("download/temp"); }
std::string amsii_database_folder() { return nuv_path("mynuv/data/usa"); }
std::string versioned_data_folder(const std::string& name) { return nuv_path("AMS" + name); }

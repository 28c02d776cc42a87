#include "installer/install_settings.h"

#include <cstdlib>

#include "common/paths.h"

namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

std::string data_archive_password() { return environment("NUV_DATA_PASSWORD"); }
std::string lacs_archive_password() { return environment("NUV_LACS_PASSWORD"); }

std::string download_folder() { return nuv_path("download"); }
std::string download_temp_folder() { return nuv_path("download/temp"); }
std::string amsii_database_folder() { return nuv_path("mynuv/data/usa"); }
std::string versioned_data_folder(const std::string& name) { return nuv_path("AMS" + name); }

// Settings and folders of the data installer.
//
//   setting / folder     where                          meaning
//   NUV_DATA_PASSWORD    environment                    password of the data archives
//   NUV_LACS_PASSWORD    environment                    password of the LACS archive
//   NUV_EXTRACT_MAX_BYTES  environment  cap on the declared sizes of one extraction, summed
//                                       (unset or 0: only the free space bounds them)
//   NUV_EXTRACT_MAX_RATIO  environment  largest declared size : compressed size of a member
//                                       that is not tiny (default 1000)
//   NUV_EXTRACT_FREE_MARGIN environment bytes an extraction leaves free on the target's
//                                       file system (default 64 MiB)
//   NUV_INSTALL_LOCK_WAIT  environment  seconds an install waits for another one on the
//                                       same folder to end (default 30)
//   downloads            $NUV_ROOT/download             the archives of AMSExtractDownload
//   unpacked download    $NUV_ROOT/download/temp        where it unpacks them
//   AMS-II database      $NUV_ROOT/mynuv/data/usa       the database server's data folder
//   versioned data       $NUV_ROOT/AMS<name>            the rest of a download
//
// The passwords are never built in, never logged and never passed to a
// process; unset or empty, archives are read without one (an encrypted
// member is then refused).
//
// Thread-safety: read the environment on every call; any thread, as long
// as no thread changes the environment at the same time.
#pragma once

#include <cstdint>
#include <string>

std::string data_archive_password();
std::string lacs_archive_password();

// What one extraction may write, from the settings above; a setting that
// is not a whole decimal number counts as unset.
struct extract_limits {
  uint64_t max_bytes = 0;  // 0: no cap
  uint64_t max_ratio = 1000;
  uint64_t free_margin = uint64_t{64} << 20;
  // A member of at most this declared size passes whatever its ratio:
  // small files of one repeated byte compress far beyond any sane limit.
  uint64_t tiny_member = uint64_t{1} << 20;
};
extract_limits extract_limits_from_settings();

int install_lock_wait_seconds();

std::string download_folder();
std::string download_temp_folder();
std::string amsii_database_folder();
std::string versioned_data_folder(const std::string& name);

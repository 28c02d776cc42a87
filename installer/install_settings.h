// Settings and folders of the data installer.
//
//   setting / folder     where                          meaning
//   NUV_DATA_PASSWORD    environment                    password of the data archives
//   NUV_LACS_PASSWORD    environment                    password of the LACS archive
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

#include <string>

std::string data_archive_password();
std::string lacs_archive_password();

std::string download_folder();
std::string download_temp_folder();
std::string amsii_database_folder();
std::string versioned_data_folder(const std::string& name);

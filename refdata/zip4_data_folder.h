// The folder of the ZIP+4 and eLOT data files.
//
// The configured folder (ZP4_PATH, LOT_PATH) may end in "%v", which stands
// for the data version, and may be written in the original "C:\NUV\..."
// form, which maps onto NUV_ROOT.
//
// Thread-safety: callable from any thread.
#pragma once

#include <string>

// True when version is a data version fit for a file name: four digits.
bool zip4_valid_data_version(const char* version);

// The folder for directory: a trailing "%v" replaced by version, then
// mapped onto this system's paths (common/paths.h nuv_map_path).
std::string zip4_data_folder(const char* directory, const char* version);

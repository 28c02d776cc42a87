// The data files of a universe: what refgen writes besides the AMS-II
// database, and where.
//
// build_data_files builds every data file in memory and writes the ZIP+4
// block offsets into the AMS-II rows that point at them, so it runs before
// the rows go to the database. Each kind of data has one builder
// (zip4_files.h, elot_files.h), called from build_data_files in the order
// of the table below; a new kind adds its builder there.
//
// Layout under the output folder: one folder per configured data path,
// holding the files under the names, and in the letter case, that the
// readers look for.
//
// | folder   | setting  | files                                             |
// |----------|----------|---------------------------------------------------|
// | zip4     | ZP4_PATH | "<ST><MMYY>.ZP4", one per state                    |
// | elot     | LOT_PATH | "ML<MMYY>.Z<nn>", one per ZIP section with eLOT    |
// | dpv      | DPV_PATH | the DPV and RDI tables                            |
// | lacslink | LAX_PATH | the LACSLink files, in its subfolder "lacs"       |
//
// Thread-safety: the builders are pure; writing touches only the output
// folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/universe.h"

enum class data_folder { zip4, elot, dpv, lacslink };

// The folder's name under the output folder ("zip4", "elot", ...).
const char* data_folder_name(data_folder folder);

// root + "/" + the folder's name.
std::string data_folder_path(const std::string& root, data_folder folder);

struct data_file {
  data_folder folder = data_folder::zip4;
  std::string name;  // the file's name, or its path below the folder ("lacs/...")
  std::vector<uint8_t> bytes;
};

// Builds every data file of the universe for the data version (MMYY) and
// writes the ZIP+4 block offsets into rows, which build_amsii_rows built
// from the same universe. Returns the files, always in the same order, or
// nothing with error naming the description entry at fault
// ("states[0].streets[2].ranges: record 1: ...").
std::optional<std::vector<data_file>> build_data_files(const universe& u, const std::string& version, amsii_rows& rows,
                                                       std::string& error);

// Writes the files under root, creating the folders it needs. Files of the
// same names are replaced; other files are left alone. Returns false with
// error naming the file that could not be written.
bool write_data_files(const std::vector<data_file>& files, const std::string& root, std::string& error);

// The data files of a universe: what refgen writes besides the AMS-II
// database, and where.
//
// build_data_files builds every data file of the universe, and writes the
// ZIP+4 block offsets into the AMS-II rows that point at them, so it runs
// before the rows go to the database. Each kind of data has one builder,
// called from build_data_files in the order of the table below; a new kind
// adds its builder there. The ZIP+4 and eLOT files are built in memory;
// the DPV, RDI, SuiteLink and LACSLink files are written by the reference
// data's own writers (refdata/*_writer.h) straight into their folder, since
// their bit tables are large and mostly zero and are written sparse: for
// those the builder checks the description and leaves a data_writer.
//
// Layout under the output folder: one folder per configured data path,
// holding the files under the names, and in the letter case, that the
// readers look for.
//
// | folder   | setting  | files                                  | builder          |
// |----------|----------|----------------------------------------|------------------|
// | zip4     | ZP4_PATH | "<ST><MMYY>.ZP4", one per state         | zip4_files.h     |
// | elot     | LOT_PATH | "ML<MMYY>.Z<nn>", one per ZIP section   | elot_files.h     |
// |          |          | with eLOT                              |                  |
// | dpv      | DPV_PATH | the DPV tables and lists               | dpv_files.h      |
// | dpv      | DPV_PATH | "rts.hs9", "rts.hs11" (RDI)            | rdi_files.h      |
// | zip4     | ZP4_PATH | "slk.asc" (SuiteLink)                  | suitelink_files.h|
// | lacslink | LAX_PATH | the LACSLink files, in its subfolder   | lacs_files.h     |
// |          |          | "lacs"                                 |                  |
//
// Thread-safety: the builders are pure; writing touches only the output
// folder.
#pragma once

#include <cstdint>
#include <functional>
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

// One file built in memory.
struct data_file {
  data_folder folder = data_folder::zip4;
  std::string name;  // the file's name, or its path below the folder ("lacs/...")
  std::vector<uint8_t> bytes;
};

// Files that a reference-data writer writes itself into a folder.
struct data_writer {
  data_folder folder = data_folder::dpv;
  std::string subfolder;  // below the folder ("lacs"); empty: the folder itself
  std::string what;       // the data, for errors ("DPV")
  // Writes the files into the folder it is given, which exists. Returns
  // false with *error set.
  std::function<bool(const std::string& folder, std::string* error)> write;
};

struct universe_data_files {
  std::vector<data_file> files;      // always in the same order
  std::vector<data_writer> writers;  // in the order of the table above
};

// Builds every data file of the universe for the data version (MMYY) and
// writes the ZIP+4 block offsets into rows, which build_amsii_rows built
// from the same universe. Returns the files, or nothing with error naming
// the description entry at fault ("states[0].streets[2].ranges: record 1:
// ..."; "dpv.points[3]: ...").
std::optional<universe_data_files> build_data_files(const universe& u, const std::string& version, amsii_rows& rows,
                                                    std::string& error);

// Writes the files under root, creating the folders they need. Files of
// the same names are replaced; other files are left alone. Returns false
// with error naming the file, or the data and the writer's reason, that
// could not be written.
bool write_data_files(const universe_data_files& data, const std::string& root, std::string& error);

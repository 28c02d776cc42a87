// Options of the nuvdiag subcommands that read reference data files.
//
//   --dir D        the data folder
//   --config F     the configuration file that names the folder when --dir
//                  is not given (default "C:\NUV\cfg\config.svc" under
//                  NUV_ROOT, read only when it exists)
//   --version MMYY the data version (required): file names and "%v" carry it
//   --file-mode    read tables from the files instead of memory
//   --type T, --pmb, --full   DPV lookups (record type, PMB bit, full table)
//   --host H:P     the AMS-II database server
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"

struct data_options {
  std::string dir;
  std::string config = "C:\\NUV\\cfg\\config.svc";
  bool config_given = false;
  std::string version;
  bool file_mode = false;
  std::string type = "S";
  bool pmb = false;
  bool full = false;
  std::string host;
  std::vector<std::string> rest;  // the positional arguments
};

// The options a subcommand takes besides --dir, --config and --version.
struct data_option_set {
  bool file_mode = false;  // --file-mode
  bool dpv = false;        // --type, --pmb, --full
  bool host = false;       // --host
};

// Parses the arguments into *o. Returns an empty text, or what is wrong.
std::string parse_data_options(const std::vector<std::string_view>& args, data_option_set allowed,
                               data_options* o);

// The data folder: --dir, else the field `configured` of the configuration
// file, else the server's default "C:\NUV\ams%v". A configuration file named
// by --config must read; the default one may be missing. Returns false,
// after printing the reader's message on standard error, when the named
// file cannot be read.
bool data_folder(const data_options& o, char (nuv_config_record::*configured)[64 + 1], std::string* folder);

// The one file a product database connection may send to the server: the
// file of the list load in progress. Any other file the server asks for is
// refused, so a server can never read files of the caller's choosing.
//
// Thread-safety: none; one load at a time (the connection is the process's).
#pragma once

#include <string>

#include "refdata/local_infile.h"

// The rule that allow_local_infile installs on the product connection.
const local_infile_rule* product_load_rule();

// Admits `path` (exactly) until the object goes out of scope.
class admitted_load_file {
 public:
  explicit admitted_load_file(const std::string& path);
  ~admitted_load_file();
  admitted_load_file(const admitted_load_file&) = delete;
  admitted_load_file& operator=(const admitted_load_file&) = delete;
};

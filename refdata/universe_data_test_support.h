// Test helpers of the reference-data open: the data files of the test
// universe that the fixture "testdb" writes (nuvtest::test_universe_data_dir(), laid
// out as tools/refgen/data_files.h says), a copy of them that a test may
// damage, and ZtOpen over them as the server calls it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "refdata/amsii_test_support.h"
#include "refdata/refdata_open.h"
#include "tests/support/test_support.h"
#include "tools/refgen/data_files.h"

namespace universe_data {

// The data folders of a universe's files.
struct data_paths {
  std::string root = nuvtest::test_universe_data_dir();
  std::string folder(data_folder f) const { return data_folder_path(root, f); }
};

// ZtOpen as the server start calls it, on the data folders given.
inline int open(const std::string& host_text, int load_keys = 0, int service_bits = 8, int cache_bits = 7,
                const data_paths& data = {}) {
  return ZtOpen("C:\\NUV\\bin", host_text.c_str(), load_keys, service_bits, cache_bits,
                data.folder(data_folder::dpv).c_str(), data.folder(data_folder::lacslink).c_str(),
                data.folder(data_folder::zip4).c_str(), data.folder(data_folder::elot).c_str());
}

// A copy of the universe's data files that a test may change, in the
// environment's temporary folder.
class data_copy {
 public:
  explicit data_copy(const amsii_test::amsii_env& env) {
    paths_.root = env.dir().file("data");
    std::filesystem::copy(data_paths{}.root, paths_.root, std::filesystem::copy_options::recursive);
  }
  const data_paths& paths() const { return paths_; }
  // The path of a data file, named with the data version of the universe.
  std::string file(data_folder f, const std::string& before_version, const std::string& after_version) const {
    return paths_.folder(f) + "/" + before_version + amsii_test::current_version() + after_version;
  }
  // The path of a file whose name carries no version ("dph.hsc",
  // "lacs/llk.hsl").
  std::string plain_file(data_folder f, const std::string& name) const { return paths_.folder(f) + "/" + name; }

 private:
  data_paths paths_;
};

}  // namespace universe_data

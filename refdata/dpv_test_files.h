// Test fixture: the DPV files of a small universe written into a temporary
// folder by the writer, with the program log in the same folder.
//
// Section 12 (ZIP 12345):
//   12345-1234  100 confirmed; 101 not a point; 102 CMRA; 104 vacant;
//               106 no-stat; 108 CMRA, vacant and no-stat; "-123" (input
//               0123); a point without primary
//   12345-2001  highrise 500: the building, and 500 APT 5
//   12345-9999  replaced by 12345-1234
// Section 13 is served and holds no point; section 14 is not served.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/log.h"
#include "refdata/dpv_tables.h"
#include "refdata/dpv_writer.h"
#include "tests/support/test_support.h"

namespace dpvtest {

constexpr const char* kVersion = "0124";

inline dpv_data small_universe() {
  dpv_data d;
  d.points = {
      {"123451234", "100", "", "", false, false, false},     {"123451234", "102", "", "", true, false, false},
      {"123451234", "104", "", "", false, true, false},      {"123451234", "106", "", "", false, false, true},
      {"123451234", "108", "", "", true, true, true},        {"123451234", "-123", "", "", false, false, false},
      {"123451234", "", "", "", false, false, false},        {"123452001", "500", "", "", false, false, false},
      {"123452001", "500", "APT", "5", false, false, false},
  };
  d.replacements = {{123459999, 1234}};
  d.sections = {12, 13};
  return d;
}

class dpv_file_test : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<nuvtest::scoped_env>("NUV_ROOT", dir_.path());
    NUVLogInit(dir_.file("dpv.log").c_str(), "", 0);
  }
  void TearDown() override { (void)dpv_tables_close(); }

  void write(const dpv_data& data, bool full_table = false) {
    std::string error;
    ASSERT_TRUE(dpv_write_files(dir_.path(), data, full_table, &error)) << error;
  }
  int open(bool memory_mode, bool sections = true) {
    uint8_t served[100] = {};
    served[12] = served[13] = 1;
    dpv_open_options o;
    o.data_version = kVersion;
    o.sections = sections;
    o.memory_mode = memory_mode;
    return dpv_open(std::span<const uint8_t, 100>(served), dir_.path().c_str(), o);
  }
  std::string log() const { return nuvtest::read_file(dir_.file("dpv.log")); }

  nuvtest::temp_dir dir_;
  std::unique_ptr<nuvtest::scoped_env> root_;
};

}  // namespace dpvtest

// Test fixture: a ZIP+4 file of one state written into a temporary folder
// and opened, with the program log in the same folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "refdata/zip4_block.h"
#include "refdata/zip4_writer.h"
#include "tests/support/test_support.h"

namespace zip4test {

constexpr const char* kVersion = "0124";

class zip4_file_test : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<nuvtest::scoped_env>("NUV_ROOT", dir_.path());
    NUVLogInit(dir_.file("zip4.log").c_str(), "", 0);
  }
  void TearDown() override { (void)closezp4(); }

  // Appends a block to the file being built; returns its offset.
  int32_t add(int kind, const std::vector<zip4_record>& records) {
    std::string error;
    const int64_t offset = writer_.add_block(kind, records, &error);
    EXPECT_GE(offset, 0) << error;
    return static_cast<int32_t>(offset);
  }
  // Writes the file as NY's (state key 0) and opens it.
  void open(bool memory_mode = true) {
    write_bytes(writer_.bytes());
    ASSERT_EQ(open_state(memory_mode), 0);
  }
  void write_bytes(const std::vector<uint8_t>& bytes) {
    nuvtest::write_file(dir_.file(std::string("NY") + kVersion + ".ZP4"), std::string(bytes.begin(), bytes.end()));
  }
  int open_state(bool memory_mode) {
    const zip4_state_file ny{0, "NY", 10};
    return zip4_open_states(dir_.path().c_str(), kVersion, std::span(&ny, 1), memory_mode);
  }
  std::string log() const { return nuvtest::read_file(dir_.file("zip4.log")); }

  nuvtest::temp_dir dir_;
  std::unique_ptr<nuvtest::scoped_env> root_;
  zip4_file_writer writer_;
};

}  // namespace zip4test

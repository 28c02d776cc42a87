// Test fixture of the presort core: nuv_config at its defaults and the
// log in a temporary folder. Header only, for the core's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "common/log.h"
#include "tests/support/test_support.h"

namespace presort_testing {

class logged_test : public testing::Test {
 protected:
  void SetUp() override {
    config_reset_defaults();
    NUVLogInit(dir_.file("ravov.log").c_str(), "", 0);
  }
  void TearDown() override {
    NUVLogInit("", "", 0);
    config_reset_defaults();
  }
  std::string log() const { return nuvtest::read_file(dir_.file("ravov.log")); }
  nuvtest::temp_dir dir_;
};

}  // namespace presort_testing

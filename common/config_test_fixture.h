// Fixture of the configuration tests: a temporary NUV_ROOT holding the
// files and the log, nuv_config at its defaults and the engine profile.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "common/config.h"
#include "common/config_fields.h"
#include "common/log.h"
#include "tests/support/test_support.h"

class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    config_reset_defaults();
    config_use_profile(config_profile::engine);
    NUVLogInit(LogPath().c_str(), "", 0);
  }
  void TearDown() override {
    NUVLogInit("", "", 0);
    config_reset_defaults();
    config_use_profile(config_profile::engine);
  }

  std::string LogPath() const { return dir_.file("config.log"); }
  std::string Log() const { return nuvtest::read_file(LogPath()); }

  // Writes a file under the temporary root; returns its path.
  std::string WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = dir_.file(name);
    nuvtest::write_file(path, text);
    return path;
  }

  // Reads text as the file "config.svc"; returns the message.
  std::string Read(const std::string& text, int echo = 0, int mask = 0) {
    const std::string path = WriteFile("config.svc", text);
    char message[kConfigMessageSize];
    return ReadConfig(path.c_str(), echo, message, mask);
  }

  // A field of nuv_config as nuvdiag shows it.
  static std::string Field(const std::string& name) {
    const config_field* f = config_field_find(name.c_str());
    if (f == nullptr) {
      ADD_FAILURE() << "no field " << name;
      return "";
    }
    return config_field_text(*f, nuv_config);
  }

  // Checks lines of "NAME=value" against nuv_config.
  static void ExpectFields(const std::string& lines) {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t eq = line.find('=');
      ASSERT_NE(eq, std::string::npos) << line;
      EXPECT_EQ(Field(line.substr(0, eq)), line.substr(eq + 1)) << line.substr(0, eq);
    }
  }

  nuvtest::temp_dir dir_;
  nuvtest::scoped_env root_{"NUV_ROOT", dir_.path()};
};

// Names of the fields of a and b that differ: texts compared as texts,
// everything else byte for byte (so floats exactly).
inline std::string DifferingFields(const nuv_config_record& a, const nuv_config_record& b) {
  std::string out;
  const char* pa = reinterpret_cast<const char*>(&a);
  const char* pb = reinterpret_cast<const char*>(&b);
  for (const config_field& f : config_fields) {
    const bool same = f.kind == config_field_kind::text ? config_field_text(f, a) == config_field_text(f, b)
                                                        : std::memcmp(pa + f.offset, pb + f.offset, f.size) == 0;
    if (!same) out += std::string(f.name) + " ";
  }
  return out;
}

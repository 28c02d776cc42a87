// Opening the reference data from a configuration file: the test universe
// that the fixture "testdb" builds, named by a configuration as the server's.
#include "refdata/configured_open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/config.h"
#include "refdata/amsii_test_support.h"
#include "refdata/refdata_open.h"
#include "refdata/universe_data_test_support.h"
#include "tools/refgen/data_files.h"

namespace {

// Restores the configuration record that a test reads files into.
class ConfiguredOpen : public testing::Test {
 protected:
  ~ConfiguredOpen() override { config_reset_defaults(); }
};

TEST_F(ConfiguredOpen, AnUnreadableFileOpensNothing) {
  amsii_test::amsii_env env(amsii_test::kTestUniverseDatabase);
  const configured_open outcome = open_configured_data(env.dir().file("absent.svc"), env.host_text());
  EXPECT_FALSE(outcome.opened());
  EXPECT_NE(outcome.config_message.find("Opening config file"), std::string::npos) << outcome.config_message;
  EXPECT_EQ(open_flags(), 0u);
}

TEST_F(ConfiguredOpen, OpensWhatTheFileNames) {
  amsii_test::amsii_env env(amsii_test::kTestUniverseDatabase);
  // Through a link in the short temporary folder: a setting holds at most
  // 64 characters, fewer than a build folder's data paths may need.
  universe_data::data_paths data;
  std::filesystem::create_directory_symlink(data.root, env.dir().file("data"));
  data.root = env.dir().file("data");
  const std::string config = env.dir().file("config.svc");
  std::ofstream(config) << "SVC_ENABLE=LOT\nZ4_DPV_CACHE=7\n"
                        << "ZP4_PATH=" << data.folder(data_folder::zip4) << "\n"
                        << "DPV_PATH=" << data.folder(data_folder::dpv) << "\n"
                        << "LAX_PATH=" << data.folder(data_folder::lacslink) << "\n"
                        << "LOT_PATH=" << data.folder(data_folder::elot) << "\n";
  const configured_open outcome = open_configured_data(config, env.host_text());
  ASSERT_TRUE(outcome.opened()) << outcome.config_message << outcome.open_rc << env.log();
  EXPECT_EQ(outcome.slk_keys_rc, 0);
  EXPECT_EQ(open_flags(), kOpenAmsii | kOpenZip4 | kOpenDpv | kOpenSuiteLink | kOpenElot);
  EXPECT_TRUE(refdata_memory_options().zip4);
  EXPECT_EQ(ZtClose(), kZtOk);
}

}  // namespace

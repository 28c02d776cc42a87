// The batch list service's own configuration keys through the shared
// configuration reader and writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "batchsvc/ovsvc_config.h"
#include "batchsvc/request_mask.h"
#include "common/config.h"
#include "common/log.h"
#include "tests/support/test_support.h"

namespace batchsvc {
namespace {

// Reads a file with the program's keys on; restores the process's
// configuration and log afterwards.
class OvsvcConfig : public testing::Test {
 protected:
  // Registering the keys comes before any read, because the reader recognizes the OV_ keys only
  // while they are registered. The log goes to the temporary folder so that a test can search its
  // text.
  void SetUp() override {
    config_use_program_keys(ovsvc_config_keys());
    NUVLogInit(dir_.file("t.log").c_str(), "test", 0);
  }
  void TearDown() override {
    config_use_program_keys({});
    config_reset_defaults();
    ovsvc_config = ovsvc_config_record{};
    NUVLogInit("", nullptr, 0);
  }
  // Returns the reader's message; an empty string means the file was accepted.
  std::string read(const std::string& text) {
    nuvtest::write_file(dir_.file("config.svc"), text);
    char message[kConfigMessageSize];
    ReadConfig(dir_.file("config.svc").c_str(), 1, message, kOvsvcProgramMask);
    return message;
  }
  nuvtest::temp_dir dir_;
};

// OV_PORT fails its check here, yet read() still returns an empty message: a bad value is reported
// in the log only. Decimal 272 is 0x110.
TEST_F(OvsvcConfig, KeysAreReadCheckedAndEchoed) {
  ASSERT_EQ(read("OV_SVC=272\nOV_DET=R05\nSHORT_SVCFILE=YES\nOV_PORT=123456\nPASSWORD=hush-hush\nOV_DEBUG=2\n"), "");
  EXPECT_EQ(ovsvc_config.OV_SVC, 0x110);
  EXPECT_STREQ(ovsvc_config.OV_DET, "R05");
  EXPECT_EQ(ovsvc_config.SHORT_SVCFILE, 1);
  EXPECT_EQ(ovsvc_config.OV_DEBUG, 2);
  EXPECT_STREQ(ovsvc_config.PASSWORD, "hush-hush");
  // 100991249 is 0x06050111, so the 0x110 read from OV_SVC is still present in the low bits of the
  // mask.
  EXPECT_EQ(job_request_mask(std::uint32_t(ovsvc_config.OV_SVC), ovsvc_config.OV_DET, false), 100991249u);
  const std::string log = nuvtest::read_file(dir_.file("t.log"));
  EXPECT_NE(log.find("OV_DET: R05"), std::string::npos) << log;
  EXPECT_NE(log.find("OV_PORT"), std::string::npos) << "a port of six digits fails its check";
  EXPECT_EQ(log.find("hush-hush"), std::string::npos) << "the password reached the log";
}

// Both keys are read without complaint first, so their absence from the saved file comes from
// WriteConfig.
TEST_F(OvsvcConfig, NeverWrittenBack) {
  ASSERT_EQ(read("OV_SVC=272\nOV_HOST=lists.example\n"), "");
  ASSERT_EQ(WriteConfig(dir_.file("saved.svc").c_str()), 1);
  const std::string saved = nuvtest::read_file(dir_.file("saved.svc"));
  EXPECT_EQ(saved.find("OV_SVC"), std::string::npos);
  EXPECT_EQ(saved.find("OV_HOST"), std::string::npos);
}

// Undoes the registration made in SetUp. An unregistered key is no error: the message stays empty
// and the record keeps its zero.
TEST_F(OvsvcConfig, OtherProgramsDoNotKnowTheKeys) {
  config_use_program_keys({});
  ASSERT_EQ(read("OV_SVC=272\n"), "");
  EXPECT_EQ(ovsvc_config.OV_SVC, 0);
}

}  // namespace
}  // namespace batchsvc

// Opening and closing the reference data (the AMS-II part).
#include "refdata/refdata_open.h"

#include <gtest/gtest.h>

#include <string>

#include "common/state_table.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_open.h"
#include "refdata/amsii_status.h"
#include "refdata/amsii_test_support.h"

namespace {

using amsii_test::amsii_env;
using amsii_test::scoped_universe;

int open(const std::string& host_text, int load_keys = 0, int service_bits = 8, int cache_bits = 7) {
  return ZtOpen("C:\\NUV\\bin", host_text.c_str(), load_keys, service_bits, cache_bits, "", "", "", "");
}

TEST(ZtOpen, OpensAndClosesTheTestUniverse) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text()), kZtOk) << env.log();
  EXPECT_EQ(open_flags(), kOpenAmsii);
  EXPECT_TRUE(thread_amsii_context().connected);
  EXPECT_STREQ(amsii_data_version(), amsii_test::current_version().c_str());
  EXPECT_NE(env.log().find("*** OpenAMSII() ***"), std::string::npos);
  EXPECT_NE(env.log().find("*** Limited USPS Service Area: AE NY PR TX  ***"), std::string::npos);
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_FALSE(thread_amsii_context().connected);
  EXPECT_EQ(amsii_test::occurrences(env.log(), "*** AMS-II Closed ***"), 1);
  // A second close has nothing to do.
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(amsii_test::occurrences(env.log(), "*** AMS-II Closed ***"), 1);
}

TEST(ZtOpen, TheCacheBitsChooseTheMemoryOptions) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text(), 0, 8, 5), kZtOk);
  EXPECT_TRUE(refdata_memory_options().zip4);
  EXPECT_FALSE(refdata_memory_options().dpv);
  EXPECT_TRUE(refdata_memory_options().lacs);
  EXPECT_EQ(ZtClose(), kZtOk);
}

TEST(ZtOpen, NegativeLoadKeysPreloadTheNationalIndexes) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text(), -500), kZtOk) << env.log();
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(env.log().find("ERROR"), std::string::npos) << env.log();
}

TEST(ZtOpen, AFailedAmsiiOpenSetsNoFlag) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  EXPECT_EQ(open("127.0.0.1:1"), kZtOpenAmsiiFailed);
  EXPECT_NE(env.log().find("*** ERROR -2 *** FATAL: MySQL mynuv service conncetion failed ***"), std::string::npos)
      << env.log();
  EXPECT_NE(env.log().find("*** ERROR -1 *** fx() ***\nOpenAMSII() failure\n"), std::string::npos) << env.log();
  EXPECT_EQ(open_flags(), 0u);
  EXPECT_EQ(ZtClose(), kZtOk);
  EXPECT_EQ(env.log().find("AMS-II Closed"), std::string::npos);
}

TEST(ZtOpen, ExpiredDataFailTheOpenAndASecondOpenWorks) {
  scoped_universe expired(amsii_test::small_universe(), "0120");
  {
    amsii_env env(expired.name());
    EXPECT_EQ(open(env.host_text()), kZtOpenAmsiiFailed);
    EXPECT_NE(env.log().find("FATAL: USPS data has expired"), std::string::npos) << env.log();
    EXPECT_NE(env.log().find("OpenAMSII() failure"), std::string::npos);
    // The failed open closed its connection again.
    EXPECT_FALSE(thread_amsii_context().connected);
    EXPECT_EQ(open_flags(), 0u);
  }
  amsii_env env(amsii_test::kTestUniverseDatabase);
  ASSERT_EQ(open(env.host_text()), kZtOk) << env.log();
  EXPECT_EQ(state_by_code("TX")->row_count, 3);
  EXPECT_EQ(ZtClose(), kZtOk);
}

struct HostCase {
  const char* name;
  const char* host_text;  // "%s" stands for the test server's host
  const char* logged;     // the help line naming host and port
  int result;
};
const HostCase kHostCases[] = {
    {"PortAfterColon", "127.0.0.1:1", "host: 127.0.0.1, port: 1 DB:", kOpenAmsiiNoConnection},
    {"NoColonMeansPort7501", "127.0.0.1", "host: 127.0.0.1, port: 7501 DB:", kOpenAmsiiNoConnection},
    {"NoHostTextMeansSvcHost", "", "host: localhost, port: 7501 DB:", kOpenAmsiiNoConnection},
    {"PortNotANumber", "127.0.0.1:75x1", nullptr, kOpenAmsiiNoConnection},
    {"PortTooLarge", "127.0.0.1:65536", nullptr, kOpenAmsiiNoConnection},
};

class OpenAmsiiHost : public testing::TestWithParam<HostCase> {};

TEST_P(OpenAmsiiHost, ConnectsToTheHostAndPortOfTheText) {
  const HostCase& c = GetParam();
  amsii_env env(amsii_test::kTestUniverseDatabase);
  EXPECT_EQ(OpenAMSII("", c.host_text, 8, 0, 0), c.result);
  if (c.logged != nullptr) {
    EXPECT_NE(env.log().find(c.logged), std::string::npos) << env.log();
  } else {
    EXPECT_NE(env.log().find("FATAL: bad port in host text"), std::string::npos) << env.log();
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, OpenAmsiiHost, testing::ValuesIn(kHostCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(OpenAmsii, AHostTextTooLongToKeepIsRefused) {
  amsii_env env(amsii_test::kTestUniverseDatabase);
  const std::string host(300, 'h');
  EXPECT_EQ(OpenAMSII("", host.c_str(), 8, 0, 0), kOpenAmsiiBadHost);
  EXPECT_NE(env.log().find("*** ERROR -2 *** OpenAMSII() ***\nMISC_MALLOC()\n"), std::string::npos) << env.log();
}

}  // namespace

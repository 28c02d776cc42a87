// The OBSERVATION names and their codes.
#include "matching/observation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  int code;
  const char* name;
};

// The sample mixes names with and without angle brackets. K0 + 6 is code 11 and must be K6, which
// checks that the K codes run without a gap.
constexpr NameCase kNames[] = {
    {OBS_CITY, "CITY"},
    {OBS_STC_ZIP_CONFLICT, "STC_ZIP_CONFLICT"},
    {OBS_CASS_STOP_K0, "<CASS_STOP_K0>"},
    {OBS_CASS_STOP_K0 + 6, "<CASS_STOP_K6>"},
    {OBS_CASS_STOP_K9, "<CASS_STOP_K9>"},
    {OBS_CASS_STOP_KX, "<CASS_STOP_K?>"},
    {OBS_GEN_DEL_DEFER, "<GEN_DEL_DEFER>"},
    {OBS_PHY_NO_PRIMARY, "<PHY_NO_PRIMARY>"},
    {OBS_MATCHED, "MATCHED"},
    {OBS_NO_ADDRESS, "<NO_ADDRESS>"},
    {OBS_NO_DEL_LINE, "<NO_DEL_LINE>"},
    {OBS_RHC_NSR, "<RHC_NSR>"},
    {OBS_K5_TIED, "K5_TIED"},
    {OBS_USX, "USX"},
    {OBS_CALL_NUV_SUPPORT, "CALL_NUV_SUPPORT"},
};

TEST(Observation, NamesOfCodes) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(observation_name(c.code), c.name);
    EXPECT_EQ(observation_code(c.name), c.code);
  }
}

TEST(Observation, EveryCodeHasOneDistinctName) {
  // The search returns the first equal name, so two codes sharing a name would give back the lower
  // code and fail for the higher one.
  for (int code = 0; code < OBSERVATION_NAMES; ++code) {
    ASSERT_NE(std::string(observation_name(code)), "") << code;
    EXPECT_EQ(observation_code(observation_name(code)), code) << observation_name(code);
  }
}

TEST(Observation, NoneAndOutOfRangeCodesHaveTheEmptyName) {
  EXPECT_STREQ(observation_name(OBS_NONE), "");
  // Codes end at 45, so 46 is the first one past the table.
  EXPECT_STREQ(observation_name(46), "");
  EXPECT_STREQ(observation_name(-1), "");
}

TEST(Observation, UnknownNameGivesCallSupport) {
  // The trailing blank shows that names are compared exactly, without trimming.
  EXPECT_EQ(observation_code("MATCHED "), OBS_CALL_NUV_SUPPORT);
  EXPECT_EQ(observation_code(""), OBS_CALL_NUV_SUPPORT);
  EXPECT_EQ(observation_code(nullptr), OBS_CALL_NUV_SUPPORT);
}

}  // namespace

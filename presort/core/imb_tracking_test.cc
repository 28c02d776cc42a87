/*
 * Compares the base record and the service type choice with fixed texts, then passes a built
 * record to ImbCode() to show that the encoder accepts it.
 */
#include "presort/core/imb_tracking.h"

#include <gtest/gtest.h>

#include <cstring>

#include "presort/core/imb_code.h"

namespace {

struct BaseCase {
  const char* mailer_id;
  const char* stid;
  bool ok;
  const char* base;
};

TEST(ImbTrackingBase, LengthsAndForms) {
  const BaseCase cases[] = {
      {"", "700", true, ""},
      {"123456", "700", true, "00700123456000000000"},
      {"123456789", "702", true, "00702123456789000000"},
      {"1234567", "700", false, ""},
      {"12345", "700", false, ""},
      {"12345A", "700", false, ""},
      {"123456", "70", false, ""},
  };
  for (const BaseCase& c : cases) {
    // The old text must be gone after every call, also when the record is refused or stays empty.
    std::string base = "stale";
    EXPECT_EQ(imb_tracking_base(c.mailer_id, c.stid, &base), c.ok) << c.mailer_id;
    EXPECT_EQ(base, c.base) << c.mailer_id;
  }
}

TEST(ImbTrackingBase, EveryBuiltRecordEncodes) {
  std::string base;
  ASSERT_TRUE(imb_tracking_base("987654321", "704", &base));
  base[0] = '3';  // a level digit, as a container sets it
  char bars[66];
  EXPECT_EQ(ImbCode(base, "12345678901", bars), kImbOk);
}

TEST(ClassServiceType, ConfiguredOrDefault) {
  // Value initialization leaves the STID fields as empty strings, so each class takes its default
  // until STID_STD is filled in. The last check shows that this setting does not reach
  // First-Class.
  nuv_config_record config{};
  EXPECT_EQ(class_service_type(config, kClassFirstClass), "700");
  EXPECT_EQ(class_service_type(config, kClassStandard), "702");
  EXPECT_EQ(class_service_type(config, kClassPeriodicals), "704");
  EXPECT_EQ(class_service_type(config, kClassPeriodicalsNews), "704");
  std::strcpy(config.STID_STD, "271");
  EXPECT_EQ(class_service_type(config, kClassStandard), "271");
  EXPECT_EQ(class_service_type(config, kClassFirstClass), "700");
}

}  // namespace

// The presort plan's report lines, defaults, tray count and result, and the
// override string.
#include "presort/core/presort_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/presort_override.h"
#include "tests/support/test_support.h"

namespace {

// One call of PresortPlan: the configured settings go in, and the complete report text, the result
// and the tray count afterwards are compared exactly, so one changed blank or word in a report
// line fails a case.
struct plan_case {
  const char* name;
  const char* mail_class;
  bool news, cards;
  // A number of 0 or below selects the default or computed branch of a check.
  // NegativeThicknessIsNotConfigured uses -0.5 to show that the tray formula is then skipped and a
  // missing PER_TRAY is fatal.
  presort_plan_settings in;
  const char* report;
  // Counts 1 for an error or the flat size warning and 100 more for a fatal error:
  // FirstClassFlatNeedsPerTray has 101 for the weight, 101 for the missing tray count and 1 for
  // the size warning, together 203.
  int result;
  // Shows whether the count was computed or kept: 0 becomes 2333 at a thickness of 0.009, while a
  // configured 2200 stays although it lies below the accepted 2239.
  int32_t per_tray_after;
};

// Settings: per tray, weight, height, width, thickness, CRIS_SORT, NON_AUTO.
const plan_case kPlans[] = {
    {"ThicknessGivesPerTray",
     "FCM_LTRS",
     false,
     false,
     {0, 625, 0, 0, 0.009f, 0, 0},
     "FCM Letter\n"
     "weight 0.0625 lbs. is OK\n"
     "WARNING: unspecified height set to 3.5000 inches\n"
     "WARNING: unspecified length set to 5.0000 inches\n"
     "WARNING: unspecified pcs per 2-ft tray set to 2333\n"
     "thickness 0.0090 inches is OK",
     0,
     2333},
    {"PerTrayWithinRange",
     "FCM_LTRS",
     false,
     false,
     {2300, 625, 4, 9, 0.009f, 0, 0},
     "FCM Letter\n"
     "weight 0.0625 lbs. is OK\n"
     "height 4.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "pieces per 2-ft tray 2300 is OK\n"
     "thickness 0.0090 inches is OK",
     0,
     2300},
    {"PerTrayOutsideRangeStays",
     "STD_LTRS",
     false,
     false,
     {2200, 625, 4, 9, 0.009f, 0, 0},
     "STD Letter\n"
     "weight 0.0625 lbs. is OK\n"
     "height 4.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "WARNING: pcs per 2-ft tray specified 2200 vs. calculated 2333\n\t using 2200 pcs per 2-ft tray\n"
     "thickness 0.0090 inches is OK",
     0,
     2200},
    {"LetterTooHeavyIsFatal",
     "FCM_LTRS",
     false,
     false,
     {1000, 2189, 4, 9, 0, 0, 0},
     "FCM Letter\n"
     "ERROR: weight 0.2189 lbs. greater than letter maximum 0.2188 lbs. / 3.5 ozs.\n"
     "height 4.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "pcs per 2-ft tray 1000 is OK",
     101,
     1000},
    {"NoThicknessNoPerTrayIsFatal",
     "PER_LTRS",
     false,
     false,
     {0, 0, 4, 9, 0, 0, 0},
     "PER Letter\n"
     "WARNING: unspecified weight set to 0.0625 lbs. / 1,0 oz, \n"
     "height 4.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "ERROR: PER_TRAY is neither specified nor can it be calculated",
     101,
     0},
    {"NegativeThicknessIsNotConfigured",
     "FCM_LTRS",
     false,
     false,
     {0, 625, 4, 9, -0.5f, 0, 0},
     "FCM Letter\n"
     "weight 0.0625 lbs. is OK\n"
     "height 4.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "ERROR: PER_TRAY is neither specified nor can it be calculated",
     101,
     0},
    {"CardGetsDefaultLength",
     "FCM_LTRS",
     false,
     true,
     {500, 625, 4, 0, 0.01f, 0, 0},
     "FCM Card\n"
     "height 4.0000 inches is OK\n"
     "WARNING: unspecified length set to 5.0000 inches\n"
     "WARNING: pcs per 2-ft tray specified 500 vs. calculated 2100\n\t using 500 pcs per 2-ft tray\n"
     "thickness 0.0100 inches is OK",
     0,
     500},
    {"CardLimits",
     "FCM_LTRS",
     false,
     true,
     {0, 625, 4.5f, 6.5f, 0.02f, 0, 0},
     "FCM Card\n"
     "ERROR: height 4.5000 greater than card maximum 4.2500 inches\n"
     "ERROR: length 6.5000 greater than card maximum 6.0000 inches\n"
     "WARNING: unspecified pcs per 2-ft tray set to 1050\n"
     "ERROR: thickness 0.0200 greater than card maximum 0.0160 inches",
     3,
     1050},
    {"TallLetterNeedsThickerMinimum",
     "STD_LTRS",
     false,
     false,
     {0, 625, 5, 9, 0.008f, 0, 0},
     "STD Letter\n"
     "weight 0.0625 lbs. is OK\n"
     "height 5.0000 inches is OK\n"
     "length 9.0000 inches is OK\n"
     "WARNING: unspecified pcs per 2-ft tray set to 2625\n"
     "ERROR: thickness 0.0080 less than letter minimum 0.0090 inches",
     1,
     2625},
    {"SmallLetterBelowMinimums",
     "FCM_LTRS",
     false,
     false,
     {2000, 625, 3, 4, 0.006f, 0, 0},
     "FCM Letter\n"
     "weight 0.0625 lbs. is OK\n"
     "ERROR: height 3.0000 less than letter minimum 3.5000 inches\n"
     "ERROR: length 4.0000 less than letter minimum 5.0000 inches\n"
     "WARNING: pcs per 2-ft tray specified 2000 vs. calculated 3500\n\t using 2000 pcs per 2-ft tray\n"
     "ERROR: thickness 0.0060 less than letter minimum 0.0070 inches",
     3,
     2000},
    {"FlatWithinLetterSizeWarns",
     "STD_FLTS",
     false,
     false,
     {0, 625, 6, 11, 0.25f, 0, 0},
     "STD Flat\n"
     "weight 0.0625 lbs. is OK\n"
     "height 6.0000 inches is OK\n"
     "length 11.0000 inches is OK\n"
     "thickness 0.2500 inches is OK\n"
     "WARNING: dimensions are inconsistent with flat classification",
     1,
     0},
    {"FirstClassFlatNeedsPerTray",
     "FCM_FLTS",
     false,
     false,
     {0, 8126, 0, 0, 0, 0, 0},
     "FCM Flat\n"
     "ERROR: weight 0.8126 lbs. greater than FCM flat maximum 0.8125 lbs. / 13 ozs.\n"
     "WARNING: unspecified height set to 6.1250 inches\n"
     "WARNING: unspecified length set to 11.5000 inches\n"
     "ERROR: PER_TRAY is neither specified nor can it be calculated\n"
     "WARNING: unspecified thickness set to 0.2500 inches\n"
     "WARNING: dimensions are inconsistent with flat classification",
     203,
     0},
    {"NewsFlat",
     "PER_FLTS",
     true,
     false,
     {0, 12500, 10, 14, 0.5f, 0, 0},
     "NEWS Flat\n"
     "weight 1.2500 lbs. is OK\n"
     "height 10.0000 inches is OK\n"
     "length 14.0000 inches is OK\n"
     "thickness 0.5000 inches is OK",
     0,
     0},
    {"StandardFlatWeightLimit",
     "STD_FLTS",
     false,
     false,
     {0, 10000, 0, 0, 0, 0, 0},
     "STD Flat\n"
     "ERROR: weight 1.0000 lbs. greater than STD flat maximum 0.9999 lbs./ 15.9984 ozs.\n"
     "WARNING: unspecified height set to 6.1250 inches\n"
     "WARNING: unspecified length set to 11.5000 inches\n"
     "WARNING: unspecified thickness set to 0.2500 inches\n"
     "WARNING: dimensions are inconsistent with flat classification",
     102,
     0},
    {"FlatUnspecifiedWeight",
     "PER_FLTS",
     false,
     false,
     {0, 0, 13, 16, 1, 0, 0},
     "PER Flat\n"
     "WARNING: unspecified weight set to 0.0625 lbs. / 1,0 oz,\n"
     "ERROR: height 13.0000 greater than flat maximum 12.0000 inches\n"
     "ERROR: length 16.0000 greater than flat maximum 15.0000 inches\n"
     "ERROR: thickness 1.0000 greater than flat maximum 0.7500 inches",
     3,
     0},
};

class PresortPlanCase : public testing::TestWithParam<plan_case> {};

TEST_P(PresortPlanCase, WritesTheReport) {
  const plan_case& c = GetParam();
  // Works on a copy, because the rows are const and PresortPlan writes defaults and computed
  // counts into the settings it is given.
  presort_plan_settings s = c.in;
  // Old text that must be gone afterwards; it would stand before the first line if PresortPlan
  // appended without clearing.
  std::string report = "old text";
  EXPECT_EQ(PresortPlan(&report, c.mail_class, c.news, c.cards, s), c.result);
  EXPECT_EQ(report, c.report);
  EXPECT_EQ(s.per_tray, c.per_tray_after);
}

// The row name becomes part of the test name, so a new row needs a unique name made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pieces, PresortPlanCase, testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers what the table does not compare: the settings other than PER_TRAY after the call, first
// for an unconfigured flat, then for an overweight letter.
TEST(PresortPlan, SetsDefaultsAndSwitchesSettings) {
  // Everything is unset except the two switches, which start at 1 so that a cleared one can be
  // seen.
  presort_plan_settings s{0, 0, 0, 0, 0, 1, 1};
  std::string report;
  (void)PresortPlan(&report, "FCM_FLTS", false, false, s);
  EXPECT_EQ(s.weight, 625);
  EXPECT_FLOAT_EQ(s.height, 6.125f);
  EXPECT_FLOAT_EQ(s.width, 11.5f);
  EXPECT_FLOAT_EQ(s.thickness, 0.25f);
  EXPECT_EQ(s.cris_sort, 0);  // never with First-Class
  // Only an overweight Standard Mail letter loses NON_AUTO, so for this flat it stays.
  EXPECT_EQ(s.non_auto, 1);

  // 2500 is above the letter maximum of 2188, while the 4 by 9 size and the thickness of 0.009
  // pass their checks, so the weight gives the only error and the result is 101.
  presort_plan_settings heavy{0, 2500, 4, 9, 0.009f, 1, 1};
  EXPECT_GE(PresortPlan(&report, "STD_LTRS", false, false, heavy), kPresortPlanFatal);
  EXPECT_EQ(heavy.non_auto, 0);
  EXPECT_EQ(heavy.cris_sort, 1);
  // The non-automation check comes last, so its line ends the report without a line feed; the
  // leading line feed in the expected text shows that it starts a line of its own.
  EXPECT_TRUE(report.ends_with("\nWARNING: too heavy for non-auto presort")) << report;
}

TEST(PresortPlan, SettingsRoundTripThroughTheConfiguration) {
  nuv_config_record config;
  presort_plan_settings s{1200, 2000, 4.5f, 9.5f, 0.02f, 1, 0};
  apply_plan_settings(s, config);
  // The pounds are derived from the integer weight: 2000 / 10000.0 = 0.2. plan_settings_of reads
  // only the integer, so the round trip below would not notice a wrong WSP_LBS.
  EXPECT_DOUBLE_EQ(config.WSP_LBS, 0.2);
  const presort_plan_settings back = plan_settings_of(config);
  EXPECT_EQ(back.per_tray, 1200);
  EXPECT_EQ(back.weight, 2000);
  EXPECT_FLOAT_EQ(back.thickness, 0.02f);
  EXPECT_EQ(back.cris_sort, 1);
}

// The override string against a configuration holding earlier values.
struct override_case {
  const char* name;
  const char* value;
  // With 1, the expected strings are the earlier OLD values and the flag is 0 even for values
  // starting with N, so nothing may be written before the whole value is accepted.
  int result;
  unsigned char non_profit;
  const char* mailer_id;
  const char* permit;
  const char* crid;
  const char* permit_type;
  const char* origin;
  // OLD2 in a successful row means that the value had five fields and the earlier CRID2 was kept.
  const char* crid2;
};

// FourSeparators and SevenFields lie just outside the accepted five and six fields.
// FieldsCutToTheirWidth exceeds three widths at once: 1234567890 is stored as 123456789, 1234567
// as 12345, and the last field keeps 15 of its 18 characters.
const override_case kOverrides[] = {
    {"NonProfitFiveFields", "N::123456::12345::C1::PERMIT IMPRINT::AKRON OH 44308", 0, 1, "123456", "12345", "C1",
     "PERMIT IMPRINT", "AKRON OH 44308", "OLD2"},
    {"ProfitSixFields", "P::123456789::777::C9::PS::DAYTON OH 45402::C2", 0, 0, "123456789", "777", "C9", "PS",
     "DAYTON OH 45402", "C2"},
    {"FieldsCutToTheirWidth", "N::1234567890::1234567::C::PI::O::0123456789ABCDEFGH", 0, 1, "123456789", "12345", "C",
     "PI", "O", "0123456789ABCDE"},
    {"FourSeparators", "N::123456::12345::C1::PERMIT IMPRINT", 1, 0, "OLD", "OLD", "OLD", "OLD", "OLD", "OLD2"},
    {"NoSeparatorAfterFlag", "N:123456::12345::C1::PI::AKRON OH::X", 1, 0, "OLD", "OLD", "OLD", "OLD", "OLD", "OLD2"},
    {"OnlyTheFlag", "N", 1, 0, "OLD", "OLD", "OLD", "OLD", "OLD", "OLD2"},
    {"SevenFields", "N::1::2::3::4::5::6::7", 1, 0, "OLD", "OLD", "OLD", "OLD", "OLD", "OLD2"},
};

// gtest builds a new fixture object for every row, so each has its own dir_ and log. Text logged
// by an earlier successful row would otherwise spoil the check that a failed value logs nothing.
class PresortOverride : public testing::TestWithParam<override_case> {
 protected:
  void SetUp() override { NUVLogInit(dir_.file("ravov.log").c_str(), "", 0); }
  // Runs before dir_ is destroyed, so the logger is set up anew while the directory object still
  // exists.
  void TearDown() override { NUVLogInit("", "", 0); }
  nuvtest::temp_dir dir_;
};

TEST_P(PresortOverride, AppliesOrChangesNothing) {
  const override_case& c = GetParam();
  nuv_config_record config;
  // Fills the five required fields with a marker, so that an untouched field can be told from a
  // written one.
  for (char* field : {config.MAILERID, config.PH_PERMIT, config.CRID, config.PERMIT_TYPE, config.ORIGIN}) {
    std::strcpy(field, "OLD");
  }
  std::strcpy(config.CRID2, "OLD2");
  std::snprintf(config.PRESORT_OVERRIDE, sizeof config.PRESORT_OVERRIDE, "%s", c.value);
  EXPECT_EQ(parse_presort_override(config), c.result);
  EXPECT_EQ(config.NON_PROFIT, c.non_profit);
  EXPECT_STREQ(config.MAILERID, c.mailer_id);
  EXPECT_STREQ(config.PH_PERMIT, c.permit);
  EXPECT_STREQ(config.CRID, c.crid);
  EXPECT_STREQ(config.PERMIT_TYPE, c.permit_type);
  EXPECT_STREQ(config.ORIGIN, c.origin);
  EXPECT_STREQ(config.CRID2, c.crid2);
  const std::string log = nuvtest::read_file(dir_.file("ravov.log"));
  if (c.result == 0) {
    // Built from the expected, already cut values, because the log text is made from the
    // configuration after the copy and not from the raw value. CRID2 appears even when the value
    // had no sixth field.
    const std::string line = std::string("MAILERID=") + c.mailer_id + "  PERMIT=" + c.permit + "  CRID=" + c.crid +
                             "  PERMIT_TYPE=" + c.permit_type + "  CRID2=" + c.crid2 + "\n" + c.origin + "\n";
    const char* title = c.non_profit ? "*** Override Non-Profit ***\n" : "*** Override Profit ***\n";
    // Title, settings and origin must follow one another directly; other text before or after them
    // does not matter.
    EXPECT_NE(log.find(title + line), std::string::npos) << log;
  } else {
    // Both titles contain this word, so one search rules out either.
    EXPECT_EQ(log.find("Override"), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, PresortOverride, testing::ValuesIn(kOverrides),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

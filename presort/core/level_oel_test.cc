// The endorsement line and barcode identifier digit of every level.
#include "presort/core/level_oel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string code_of(void*, LEVEL level, const PIECE& first) {
  return std::string(level == LEVEL_AUTO_AADC || level == LEVEL_PRS_AADC ? "A" : "D") + first.zip5;
}

// One row holds the arguments that vary between level_oel calls, then the three results expected
// from them.
struct oel_case {
  const char* name;
  int level;
  mail_class cls;
  bool line_of_travel;
  const char* text;
  char digit;
  bool carrier_route;
};

// Every level from 0 to 20 has a row, and the carrier-route rows also vary the mail class and the
// line-of-travel flag, which together choose among four formats. The last two rows sit just
// outside the table on either side, so a level added at 21 would need the upper one moved.
const oel_case kCases[] = {
    {"CrdWsh", LEVEL_CRD, kClassFirstClass, false, "***** CAR-RT WSH ** C-001", '1', true},
    {"Cr3Lot", LEVEL_CR3, kClassPeriodicals, true, "***** CAR-RT LOT ** C-001", '1', true},
    {"Cr5Wsh", LEVEL_CR5, kClassPeriodicalsNews, false, "***** CAR-RT WSH ** C-001", '1', true},
    {"StdEcrWsh", LEVEL_CRD, kClassStandard, false, "***** ECRWSH ** C-001", '1', true},
    {"StdEcrLot", LEVEL_CR5, kClassStandard, true, "***** ECRLOT ** C-001", '1', true},
    {"Auto5", LEVEL_AUTO_5DG, kClassFirstClass, false, "***** 5-DIGIT 62703", '2', false},
    {"Auto5Scheme", LEVEL_AUTO_5DGS, kClassFirstClass, false, "***** SCH 5-DIGIT 00417", '2', false},
    {"Auto3", LEVEL_AUTO_3DG, kClassFirstClass, false, "***** 3-DIGIT 627", '3', false},
    {"Auto3Scheme", LEVEL_AUTO_3DGS, kClassFirstClass, false, "***** SCH 3-DIGIT 004", '3', false},
    {"AutoAadc", LEVEL_AUTO_AADC, kClassFirstClass, false, "***** ALL FOR AADC A62703", '4', false},
    {"AutoAdc", LEVEL_AUTO_ADC, kClassStandard, false, "***** ALL FOR ADC D62703", '4', false},
    {"AutoOmx", LEVEL_AUTO_OMX, kClassFirstClass, false, "***** ORIGIN MIXED ADC D62703", '5', false},
    {"AutoMaad", LEVEL_AUTO_MAAD, kClassFirstClass, false, "***** MIXED AADC D62703", '5', false},
    {"AutoMadc", LEVEL_AUTO_MADC, kClassFirstClass, false, "***** MIXED ADC D62703", '5', false},
    {"Prs5", LEVEL_PRS_5DG, kClassStandard, false, "***** 5-DIGIT 62703", '2', false},
    {"Prs5Scheme", LEVEL_PRS_5DGS, kClassStandard, false, "***** SCH 5-DIGIT 00417", '2', false},
    {"Prs3", LEVEL_PRS_3DG, kClassStandard, false, "***** 3-DIGIT 627", '3', false},
    {"Prs3Scheme", LEVEL_PRS_3DGS, kClassStandard, false, "***** SCH 3-DIGIT 004", '3', false},
    {"PrsAadc", LEVEL_PRS_AADC, kClassFirstClass, false, "***** ALL FOR AADC A62703", '4', false},
    {"PrsAdc", LEVEL_PRS_ADC, kClassFirstClass, false, "***** ALL FOR ADC D62703", '4', false},
    {"PrsOmx", LEVEL_PRS_OMX, kClassFirstClass, false, "***** ORIGIN MIXED ADC D62703", '5', false},
    {"PrsMaad", LEVEL_PRS_MAAD, kClassFirstClass, false, "***** MIXED AADC D62703", '5', false},
    {"PrsMadc", LEVEL_PRS_MADC, kClassFirstClass, false, "***** MIXED ADC D62703", '5', false},
    {"BadLevel", 21, kClassFirstClass, false, "***** BAD LEVEL 21", '0', false},
    {"NegativeLevel", -1, kClassFirstClass, false, "***** BAD LEVEL -1", '0', false},
};

class LevelOel : public testing::TestWithParam<oel_case> {};

// All rows share the same ZIP and route, so differences in the text come from the level, class,
// flag and key sign. The negative key must still print as 00417, which proves that the sign is
// dropped.
TEST_P(LevelOel, TextDigitAndFlag) {
  const oel_case& c = GetParam();
  PIECE first;
  std::strcpy(first.zip5, "62703");
  std::strcpy(first.route, "C001");
  // A scheme key is the magnitude of the grouping key (417, or 417 * 100 for 3-digit schemes).
  first.key = c.level == LEVEL_AUTO_3DGS || c.level == LEVEL_PRS_3DGS ? 417 : -417;
  // The braces fill oel_code_lookup in member order: the function, then a null context, which
  // code_of ignores.
  const level_endorsement e = level_oel(c.level, first, c.cls, c.line_of_travel, {&code_of, nullptr});
  EXPECT_EQ(e.text, c.text);
  EXPECT_EQ(e.digit, c.digit);
  EXPECT_EQ(e.carrier_route, c.carrier_route);
}

// GoogleTest builds each test's name from this string, so row names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, LevelOel, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Relies on a new PIECE having an empty route, since only the ZIP is set here. The {} lookup has a
// null code_text, so level_oel must use an empty string instead of calling it.
TEST(LevelOelEdges, MissingRouteAndLookupLeaveBlanks) {
  PIECE first;
  std::strcpy(first.zip5, "62703");
  // The two blanks before the hyphen are the format's own and the one printed in place of the
  // missing route letter.
  EXPECT_EQ(level_oel(LEVEL_CRD, first, kClassFirstClass, false, {}).text, "***** CAR-RT WSH **  -");
  EXPECT_EQ(level_oel(LEVEL_AUTO_ADC, first, kClassFirstClass, false, {}).text, "***** ALL FOR ADC ");
}

}  // namespace

// The old address lines of the LACSLink index (lax_line, lax_join).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "matching/lacs_convert.h"

namespace {

struct LineCase {
  const char* name;
  char type;
  lax_line_parts parts;
  bool shaped;
  int rc;
  const char* line;
};

// 53 characters once the designator is "#": the last three vowels of the
// name that do not begin a word (LANE's E and A, ESTATES' last E) go,
// leaving 50.
constexpr lax_line_parts kLong = {"123456", "N", "OLD MEADOWBROOK ESTATES LANE", "EXT", "NW", "APT", "123456"};
// 54 characters and a name of only two vowels that may go.
constexpr lax_line_parts kFewVowels = {"123456", "N", "BRYNN WYTHCRYPTS SKYGHYLLE XT", "EXT", "NW", "APT", "123456"};
constexpr lax_line_parts kStreet = {"210", "", "OLD MILL", "RD", "", "APT", "5"};

const LineCase kCases[] = {
    {"StreetJoinsEveryPart", 'S', kStreet, false, 0, "210 OLD MILL RD APT 5"},
    {"ShapedDesignatorBecomesHash", 'S', kStreet, true, 0, "210 OLD MILL RD # 5"},
    {"DesignatorWithoutSecondaryStays", 'S', {"210", "", "OLD MILL", "RD", "", "REAR", ""}, true, 0,
     "210 OLD MILL RD REAR"},
    {"NameAlwaysAfterABlank", 'S', {"", "", "BROADWAY", "", "", "", ""}, false, 0, " BROADWAY"},
    {"LongShapedLineLosesThreeVowels", 'S', kLong, true, 0, "123456 N OLD MEADOWBROOK ESTATS LN EXT NW # 123456"},
    {"LongLineNotShapedIsKept", 'S', kLong, false, 0, "123456 N OLD MEADOWBROOK ESTATES LANE EXT NW APT 123456"},
    {"TooFewVowelsGivesNoLine", 'S', kFewVowels, true, -1, ""},
    {"OneLetterNameCannotShrink", 'S', {"11111111111111111111111111111111111111111111111", "", "X", "ST", "", "", ""},
     true, -1, ""},
    {"RouteWithBox", 'R', {"7", "", "RR 3", "", "", "", ""}, true, 0, "RR 3 BOX 7"},
    {"RouteWithoutBox", 'R', {"", "", "HC 2", "", "", "", ""}, false, 0, "HC 2"},
    {"MilitaryWithBox", 'M', {"12", "", "PSC 3", "", "", "", ""}, false, 0, "PSC 3 BOX 12"},
    {"PoBox", 'P', {"1250", "", "PO BOX", "", "", "", ""}, true, 0, "PO BOX 1250"},
};

class LaxLine : public testing::TestWithParam<LineCase> {};

TEST_P(LaxLine, BuildsTheLine) {
  const LineCase& c = GetParam();
  char out[LAX_LINE_BUFFER];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(lax_line(out, sizeof out, c.type, c.parts, c.shaped), c.rc);
  EXPECT_STREQ(out, c.line);
}

INSTANTIATE_TEST_SUITE_P(Lines, LaxLine, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LaxJoin, CutsToTheBufferAndSaysHowMuchItWrote) {
  char out[8];
  EXPECT_EQ(lax_join(out, sizeof out, kStreet), 7);
  EXPECT_STREQ(out, "210 OLD");
}

}  // namespace

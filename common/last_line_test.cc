/*
 * Runs ams_parse_last over a table of lines that split and lines that do not, comparing the result
 * and all four outputs each time. A separate test covers a city buffer that is too small and a
 * null line.
 */
#include "common/last_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LastLineCase {
  const char* name;
  std::string line;
  int result;
  const char* city;
  const char* state;
  const char* zip;
  const char* zip4;
};

// A ZIP+4 standing apart is refused through the state check: "1234" is no ZIP part, so it is taken
// for the state and fails on its 4 characters. Six digits fail in the same way.
const std::vector<LastLineCase>& last_line_cases() {
  static const std::vector<LastLineCase> cases = {
      {"ZipAndAddOn", "SAN JUAN PR 00926-1234", 1, "SAN JUAN", "PR", "00926", "1234"},
      {"NoZip", "NEW YORK NY", 1, "NEW YORK", "NY", "", ""},
      {"FiveDigits", "NEW YORK NY 10001", 1, "NEW YORK", "NY", "10001", ""},
      {"NineDigits", "NEW YORK NY 100011234", 1, "NEW YORK", "NY", "10001", "1234"},
      {"RunsOfBlanksJoinedByOne", "  SALT   LAKE  CITY  UT 84101", 1, "SALT LAKE CITY", "UT", "84101", ""},
      {"TrailingBlanksIgnored", "NEW YORK NY 10001     ", 1, "NEW YORK", "NY", "10001", ""},
      {"TrailingBlanksWithoutZip", "NEW YORK NY   \t ", 1, "NEW YORK", "NY", "", ""},
      {"NoCity", "NY 10001", 0, "", "", "", ""},
      {"AddOnAsSeparateWord", "SAN JUAN PR 00926 1234", 0, "", "", "", ""},
      {"LastWordBeginsWithHyphen", "NEW YORK NY -1234", 0, "", "", "", ""},
      {"StateNotTwoCharacters", "NEW YORK NYC 10001", 0, "", "", "", ""},
      {"AddOnNotDigits", "NEW YORK NY 10001-12A4", 0, "", "", "", ""},
      {"HyphenMisplaced", "NEW YORK NY 1000-11234", 0, "", "", "", ""},
      {"SixDigitsAreNoZip", "NEW YORK NY 100011", 0, "", "", "", ""},
      {"Empty", "", 0, "", "", "", ""},
      {"BlanksOnly", "    ", 0, "", "", "", ""},
      {"ZipOnly", "10001", 0, "", "", "", ""},
  };
  return cases;
}

class ParseLast : public testing::TestWithParam<LastLineCase> {};

TEST_P(ParseLast, SplitsTheLine) {
  const LastLineCase& c = GetParam();
  // The outputs start as "x", so an expected empty text shows that the call cleared it, not that
  // it was empty before.
  char city[64] = "x";
  char state[AMS_STATE_SIZE] = "x";
  char zip[AMS_ZIP_SIZE] = "x";
  char zip4[AMS_ZIP4_SIZE] = "x";
  EXPECT_EQ(ams_parse_last(c.line.c_str(), city, sizeof city, state, zip, zip4), c.result);
  EXPECT_STREQ(city, c.city);
  EXPECT_STREQ(state, c.state);
  EXPECT_STREQ(zip, c.zip);
  EXPECT_STREQ(zip4, c.zip4);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseLast, testing::ValuesIn(last_line_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(ParseLast, CityCutToItsBuffer) {
  char city[5];
  char state[AMS_STATE_SIZE];
  char zip[AMS_ZIP_SIZE];
  char zip4[AMS_ZIP4_SIZE];
  // A buffer of 5 holds four characters and the NUL. Cutting the city is no failure, so the result
  // is still 1.
  EXPECT_EQ(ams_parse_last("SALT LAKE CITY UT", city, sizeof city, state, zip, zip4), 1);
  EXPECT_STREQ(city, "SALT");
  EXPECT_STREQ(state, "UT");
  // The buffers still hold SALT and UT from the call above, so the empty city shows that a null
  // line clears it too.
  EXPECT_EQ(ams_parse_last(nullptr, city, sizeof city, state, zip, zip4), 0);
  EXPECT_STREQ(city, "");
}

}  // namespace

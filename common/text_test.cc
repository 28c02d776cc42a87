/*
 * Checks the white-space functions against tables of inputs and expected texts, comparing both the
 * returned length and the text left in the buffer. Each row of the first table goes through four
 * functions in turn. The second table drives fcmn_squeeze_lines with room to spare, and the last
 * test sets its capacity one byte too small and then exactly right.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One input with the result expected from each function; `trimmed` alone keeps leading and inner
// white space, since fcmn_rtrim cuts only the end.
struct SqueezeCase {
  const char* name;
  const char* text;
  const char* squeezed;
  const char* upper;
  const char* stripped;
  const char* trimmed;
};

constexpr SqueezeCase kSqueeze[] = {
    {"Plain", "main st", "main st", "MAIN ST", "mainst", "main st"},
    {"EveryWhiteSpace", " \t\r\n\v\fa \t\r\n\v\fb \t\r\n\v\f", "a b", "A B", "ab", " \t\r\n\v\fa \t\r\n\v\fb"},
    {"OnlyWhiteSpace", " \t ", "", "", "", ""},
    {"Empty", "", "", "", "", ""},
    {"InnerRuns", "n   main    st", "n main st", "N MAIN ST", "nmainst", "n   main    st"},
    {"DigitsAndMarksKept", " 12-b #3 ", "12-b #3", "12-B #3", "12-b#3", " 12-b #3"},
};

class WhiteSpace : public testing::TestWithParam<SqueezeCase> {};

TEST_P(WhiteSpace, SqueezeStripAndTrim) {
  const SqueezeCase& c = GetParam();
  std::string text = c.text;
  EXPECT_EQ(fcmn_squeeze(text.data()), static_cast<int>(std::strlen(c.squeezed)));
  EXPECT_STREQ(text.c_str(), c.squeezed);
  // The call before has overwritten the text, so the input is copied in afresh for each function.
  text = c.text;
  EXPECT_EQ(fcmn_squeeze_upper(text.data()), static_cast<int>(std::strlen(c.upper)));
  EXPECT_STREQ(text.c_str(), c.upper);
  text = c.text;
  EXPECT_EQ(fcmn_strip_blanks(text.data()), static_cast<int>(std::strlen(c.stripped)));
  EXPECT_STREQ(text.c_str(), c.stripped);
  text = c.text;
  EXPECT_EQ(fcmn_rtrim(text.data()), static_cast<int>(std::strlen(c.trimmed)));
  EXPECT_STREQ(text.c_str(), c.trimmed);
}

INSTANTIATE_TEST_SUITE_P(Texts, WhiteSpace, testing::ValuesIn(kSqueeze),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinesCase {
  const char* name;
  const char* text;
  const char* expected;
};

constexpr LinesCase kLines[] = {
    {"BlanksOnly", "  a   b  ", "a b"},
    {"LineBreakRun", "a \t\n  b", "a\r\nb"},
    {"LoneLfGrows", "a\nb", "a\r\nb"},
    {"CrLfStays", "a\r\nb", "a\r\nb"},
    {"EveryBreakCharacter", "a\vb\fc\rd", "a\r\nb\r\nc\r\nd"},
    {"BreakAtTheEndRemoved", "a b\r\n", "a b"},
    {"BreakAtTheStartRemoved", "\n\n a", "a"},
    {"Empty", "", ""},
};

class SqueezeLines : public testing::TestWithParam<LinesCase> {};

TEST_P(SqueezeLines, MakesOneCrLfPerBreak) {
  const LinesCase& c = GetParam();
  // A row must fit here both as input, since strcpy checks no length, and as result: "a\vb\fc\rd"
  // grows from 7 to 10 characters.
  char buffer[64];
  std::strcpy(buffer, c.text);
  EXPECT_EQ(fcmn_squeeze_lines(buffer, sizeof buffer), static_cast<int>(std::strlen(c.expected)));
  EXPECT_STREQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, SqueezeLines, testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// A lone LF grows into CR LF: a buffer without room for it is left alone.
TEST(SqueezeLines, RefusesToOutgrowTheBuffer) {
  char exact[] = "a\nb";  // 4 bytes; the result needs 5
  EXPECT_EQ(fcmn_squeeze_lines(exact, sizeof exact), -1);
  EXPECT_STREQ(exact, "a\nb");
  // Four characters and the NUL fill all 5 bytes, so a result that just fits is accepted.
  char roomy[5] = "a\nb";
  EXPECT_EQ(fcmn_squeeze_lines(roomy, sizeof roomy), 4);
  EXPECT_STREQ(roomy, "a\r\nb");
}

}  // namespace

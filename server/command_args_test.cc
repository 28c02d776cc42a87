// Reading the fields of a command request within the request only.
#include "server/command_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One request with the expected verdict; body is compared only when ok is true.
struct BodyCase {
  const char* name;
  std::string request;
  bool ok;
  std::string body;
};

// The last request is built with an explicit length of 12, because a plain literal would end at
// its embedded NUL and lose the bracket.
const BodyCase kBodies[] = {
    {"Fields", "<cmd=pzpd0\t4>", true, "0\t4"},
    {"NoFields", "<cmd=amsv>", true, ""},
    {"LineEndAfterTheBracket", "<cmd=amsv>\r\n", true, ""},
    {"BracketInsideKept", "<cmd=psqlSELECT 2>1>", true, "SELECT 2>1"},
    {"NoClosingBracket", "<cmd=pzpd0\t4", false, ""},
    {"WordOnly", "<cmd=amsv", false, ""},
    {"ShorterThanTheWord", "<cmd=am>", false, ""},
    {"NotACommand", "<<1>>JOHN>", false, ""},
    {"NulBeforeTheBracket", std::string("<cmd=pz2s1\0>", 12), true, std::string("1\0", 2)},
};

class CommandBody : public testing::TestWithParam<BodyCase> {};

TEST_P(CommandBody, IsTheTextBetweenWordAndBracket) {
  const BodyCase& c = GetParam();
  std::string_view body = "unchanged";
  EXPECT_EQ(command_body(c.request, &body), c.ok);
  if (c.ok) {
    EXPECT_EQ(body, c.body);
  }
}

// Names each case after its name field, so a failure shows which request broke.
INSTANTIATE_TEST_SUITE_P(Requests, CommandBody, testing::ValuesIn(kBodies),
                         [](const auto& i) { return std::string(i.param.name); });

// The same three-field request must fail for a count of 2 and of 4, and two TABs with nothing
// around them must still make three empty fields.
TEST(CommandArgs, SplitsAtTabsIntoExactlyTheCount) {
  const command_args three("<cmd=pctdNEW YORK\tC\t0>", 3);
  ASSERT_TRUE(three.ok());
  EXPECT_STREQ(three.text(0), "NEW YORK");
  EXPECT_STREQ(three.text(1), "C");
  EXPECT_STREQ(three.text(2), "0");
  EXPECT_FALSE(command_args("<cmd=pctdNEW YORK\tC\t0>", 2).ok());
  EXPECT_FALSE(command_args("<cmd=pctdNEW YORK\tC\t0>", 4).ok());
  const command_args empties("<cmd=pals\t\t>", 3);
  ASSERT_TRUE(empties.ok());
  EXPECT_STREQ(empties.text(2), "");
}

// value is looked at only when ok is true; refused fields carry 0 as filler.
struct NumberCase {
  const char* field;
  number_range range;
  bool ok;
  int value;
};

// Covers both ways a large number is refused: 2147483648 has ten digits and fails the range, while
// 99999999999 has eleven and fails the digit limit.
TEST(CommandArgs, NumbersAreDecimalAndWithinTheirRange) {
  const NumberCase cases[] = {
      {"0", kAnyInt, true, 0},
      {"-1", kAnyInt, true, -1},
      {"+7", kAnyInt, true, 7},
      {"2147483647", kAnyInt, true, 2147483647},
      {"-2147483648", kAnyInt, true, INT32_MIN},
      {"2147483648", kAnyInt, false, 0},
      {"99999999999", kAnyInt, false, 0},
      {"", kAnyInt, false, 0},
      {"-", kAnyInt, false, 0},
      {" 1", kAnyInt, false, 0},
      {"1 ", kAnyInt, false, 0},
      {"0x10", kAnyInt, false, 0},
      {"2", kFlagRange, false, 0},
      {"255", kByteRange, true, 255},
      {"256", kByteRange, false, 0},
  };
  for (const NumberCase& c : cases) {
    // An empty field still counts as one, so every case gets past ok() and the verdict comes from
    // number() alone.
    const command_args a("<cmd=test" + std::string(c.field) + ">", 1);
    ASSERT_TRUE(a.ok());
    // No case expects 12345, so finding it afterwards proves a refused field left the output
    // alone.
    int value = 12345;
    EXPECT_EQ(a.number(0, c.range, &value), c.ok) << '"' << c.field << '"';
    EXPECT_EQ(value, c.ok ? c.value : 12345) << '"' << c.field << '"';
  }
}

}  // namespace

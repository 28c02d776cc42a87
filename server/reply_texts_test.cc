// The small texts of the burst line and the AQF code: the split of an
// input last line, base 36 and the LACSLink texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "server/base36.h"
#include "server/lacs_codes.h"
#include "server/zip_line.h"

namespace {

struct split_case {
  const char* name;
  const char* line;
  int result;
  const char* city_state;
  const char* zip;
};

// The last word is taken as a ZIP when it is five digits, nine digits, or five and four with a
// hyphen; "1000" and "10001-10" stay in the city text. A ZIP alone gives 0 and two empty texts,
// the ZIP's own included.
constexpr split_case kSplitCases[] = {
    {"Zip5", "NEW YORK NY 10001", 1, "NEW YORK NY", "10001"},
    {"ZipPlus4Hyphen", "NEW YORK NY 10001-1001", 1, "NEW YORK NY", "10001-1001"},
    {"Zip9", "NEW YORK NY 100011001", 1, "NEW YORK NY", "100011001"},
    {"NoZip", "NEW YORK NY", 1, "NEW YORK NY", ""},
    {"FourDigitsAreAWord", "NEW YORK NY 1000", 1, "NEW YORK NY 1000", ""},
    {"BadAddOnIsAWord", "NEW YORK NY 10001-10", 1, "NEW YORK NY 10001-10", ""},
    {"BlanksSqueezed", "  NEW   YORK\tNY  10001  ", 1, "NEW YORK NY", "10001"},
    {"ZipAlone", "10001", 0, "", ""},
    {"Empty", "", 0, "", ""},
    {"BlanksOnly", " \t ", 0, "", ""},
    {"Null", nullptr, 0, "", ""},
};

class SplitZipLine : public testing::TestWithParam<split_case> {};

TEST_P(SplitZipLine, SplitsAtTheLastWord) {
  const split_case& c = GetParam();
  // Both buffers start as "x", so the rows with empty texts show that the call empties them and
  // does not just leave them alone.
  char city_state[kAddressLineSize] = "x";
  char zip[kZipLineZipSize] = "x";
  EXPECT_EQ(split_zip_line(c.line, city_state, zip), c.result);
  EXPECT_STREQ(city_state, c.city_state);
  EXPECT_STREQ(zip, c.zip);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitZipLine, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitZipLine, CutsALongLineToItsBuffer) {
  // The city text is cut to its buffer, but the ZIP behind it is still found: the last word is
  // looked for in the whole line, not in the cut copy.
  const std::string line = std::string(300, 'A') + " NY 10001";
  char city_state[kAddressLineSize];
  char zip[kZipLineZipSize];
  EXPECT_EQ(split_zip_line(line.c_str(), city_state, zip), 1);
  EXPECT_EQ(std::string(city_state), std::string(kAddressLineSize - 1, 'A'));
  EXPECT_STREQ(zip, "10001");
}

TEST(Base36, WritesMostSignificantFirst) {
  // "25A0" is 2 * 46656 + 5 * 1296 + 10 * 36 + 0 = 100152. INT64_MIN is the edge case, since its
  // positive value does not fit in 64 signed bits.
  const struct {
    std::int64_t number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {35, "Z"},
      {36, "10"},
      {100152, "25A0"},  // add-on 1001, delivery point 52
      {999999, "LFLR"},  // add-on 9999, delivery point 99
      {-36, "-10"},
      {INT64_MIN, "-1Y2P0IJ32E8E8"},
  };
  for (const auto& c : cases) {
    // The longest result, that of INT64_MIN, has 14 characters with its sign, so the buffer needs
    // at least 15 bytes.
    char out[kBase36Size];
    EXPECT_STREQ(base36(c.number, out), c.text) << c.number;
  }
}

TEST(LacsCodes, ByStatus) {
  // An empty text does not mean an unknown status: 0, 7 and 8 are known and have neither code nor
  // tag, while 5, 9 and -1 are unknown.
  const struct {
    int status;
    const char* code;
    const char* tag;
    bool known;
  } cases[] = {
      {0, "", "", true},       {1, "00", "L=N00", true}, {2, "14", "L=Y14", true}, {3, "01", "L=YA", true},
      {4, "92", "L=S92", true}, {5, "", "", false},       {6, "13", "L=F", true},   {7, "", "", true},
      {8, "", "", true},        {9, "", "", false},       {-1, "", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(lacs_return_code(c.status), c.code) << c.status;
    EXPECT_STREQ(lacs_burst_tag(c.status), c.tag) << c.status;
    EXPECT_EQ(lacs_status_known(c.status), c.known) << c.status;
  }
}

}  // namespace

/*
 * Runs two tables of cases, one for the in-range answer and one for the listed text with its
 * return value, and a separate test for the length limit. Listing cases compare the buffer as well
 * as the count, also for refused ranges, so they fix what is left in the buffer after a failure. A
 * tab ends each number and each add-on in the expected texts, with no line break between lines.
 */
#include "refdata/zip4_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct InRangeCase {
  const char* name;
  const char* number;
  const char* low;
  const char* high;
  char code;
  int expected;
};

class Zip4NumInRange : public testing::TestWithParam<InRangeCase> {};

TEST_P(Zip4NumInRange, ComparesByTheRangesForm) {
  const InRangeCase& c = GetParam();
  EXPECT_EQ(num_in_range(c.number, c.low, c.high, c.code), c.expected);
}

// The eleven-digit number lies between its bounds as an integer, so its length alone puts it
// outside. 5A is within 01A to 09A since 'Z' and 'N' agree and the padded digits compare as 00001,
// 00005, 00009. A1 and 1A9 have one class but different patterns, which gives -1.
INSTANTIATE_TEST_SUITE_P(Ranges, Zip4NumInRange,
                         testing::Values(InRangeCase{"InsideWithItsParity", "150", "100", "198", 'E', 1},
                                         InRangeCase{"InsideWithTheOtherParity", "151", "100", "198", 'E', 2},
                                         InRangeCase{"InsideBothSides", "151", "100", "198", 'B', 1},
                                         InRangeCase{"AtTheLow", "100", "100", "198", 'E', 1},
                                         InRangeCase{"AtTheHigh", "198", "100", "198", 'E', 1},
                                         InRangeCase{"BelowTheLow", "98", "100", "198", 'E', 0},
                                         InRangeCase{"ComparedAsIntegersNotTexts", "99", "9", "100", 'B', 1},
                                         InRangeCase{"DigitRangeRefusesLetters", "150A", "100", "198", 'B', 0},
                                         InRangeCase{"EmptyNumberIsOutside", "", "100", "198", 'B', 0},
                                         InRangeCase{"MoreThanTenCharactersIsOutside", "12345678901", "1",
                                                     "99999999999", 'B', 0},
                                         InRangeCase{"TextRangeBySegments", "12B", "12A", "12F", 'E', 1},
                                         InRangeCase{"TextRangeOtherPattern", "12", "12A", "12F", 'B', 0},
                                         InRangeCase{"TextRangeLetterOutside", "12G", "12A", "12F", 'B', 0},
                                         InRangeCase{"TextRangeLeadingZeroAgrees", "5A", "01A", "09A", 'B', 1},
                                         InRangeCase{"HyphenRangeOtherSeparator", "12/5", "12-1", "12-9", 'O', 1},
                                         InRangeCase{"LowAndHighOfDifferentClasses", "5", "1", "9A", 'B', -1},
                                         InRangeCase{"LowAndHighOfDifferentPatterns", "A5", "A1", "1A9", 'B', -1}),
                         [](const auto& i) { return std::string(i.param.name); });

// count is the number of lines or a negative code; text is the full buffer content expected in
// either case.
struct ListCase {
  const char* name;
  const char* low;
  const char* high;
  const char* addon_low;
  const char* addon_high;
  char code;
  int count;
  const char* text;
};

class Zip4RangeList : public testing::TestWithParam<ListCase> {};

TEST_P(Zip4RangeList, ListsNumbersWithTheirAddons) {
  const ListCase& c = GetParam();
  // One byte above the limit for the terminator, so the limit and not the buffer bounds these
  // lists.
  std::vector<char> out(kZip4RangeListLimit + 1);
  EXPECT_EQ(zip4_range_list(c.low, c.high, c.addon_low, c.addon_high, c.code, out.data(), out.size()), c.count);
  EXPECT_STREQ(out.data(), c.text);
}

// With add-ons 0100 to 0102, number 4 would need 0103, so the result is -99 after three lines. 1AY
// to 1BB carries from AZ to BA. 08A keeps one written zero as its digits count from 00009 to
// 00010, giving 09A and then 010A.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Zip4RangeList,
    testing::Values(
        ListCase{"OddNumbersWithAddons", "1", "7", "0100", "0200", 'O', 4, "1\t0100\t3\t0102\t5\t0104\t7\t0106\t"},
        ListCase{"BothSidesListsEveryNumber", "1", "4", "0100", "0200", 'B', 4, "1\t0100\t2\t0101\t3\t0102\t4\t0103\t"},
        ListCase{"OddCodeWithEvenLowIsRefused", "2", "8", "0100", "0200", 'O', -1, ""},
        ListCase{"NoAddonHighRepeatsTheAddonLow", "2", "6", "0100", "", 'E', 3, "2\t0100\t4\t0100\t6\t0100\t"},
        ListCase{"AddonHighZeroIsNone", "2", "4", "0100", "0000", 'E', 2, "2\t0100\t4\t0100\t"},
        ListCase{"AddonPastTheAddonHigh", "1", "9", "0100", "0102", 'B', -99, "1\t0100\t2\t0101\t3\t0102\t"},
        ListCase{"EmptyLow", "", "9", "0100", "", 'B', 0, ""}, ListCase{"EmptyRange", "9", "1", "0100", "", 'O', 0, ""},
        ListCase{"LastDigitSegment", "12-1", "12-5", "0300", "0400", 'O', 3, "12-1\t0300\t12-3\t0302\t12-5\t0304\t"},
        ListCase{"InnerDigitSegmentStepsOne", "1A", "3A", "0300", "", 'O', 3, "1A\t0300\t2A\t0300\t3A\t0300\t"},
        ListCase{"LetterSegmentCountsUp", "12A", "12D", "0300", "0400", 'E', 4,
                 "12A\t0300\t12B\t0300\t12C\t0300\t12D\t0300\t"},
        ListCase{"LetterCarry", "1AY", "1BB", "0300", "", 'O', 4, "1AY\t0300\t1AZ\t0300\t1BA\t0300\t1BB\t0300\t"},
        ListCase{"LeadingZeroDigitsCountDecimally", "08A", "011A", "0300", "", 'B', 4,
                 "08A\t0300\t09A\t0300\t010A\t0300\t011A\t0300\t"},
        ListCase{"LowEqualsHigh", "12A", "12A", "0300", "0400", 'E', 1, "12A\t0300\t"},
        ListCase{"DifferentPatternsListNothing", "12A", "12-5", "0300", "", 'B', 0, ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Zip4RangeListLimit, TheTextStopsAt16383Bytes) {
  std::vector<char> out(kZip4RangeListLimit + 1);
  // A line takes at least 7 bytes, as in 1, tab, 0001, tab, so 99999 of them cannot fit in 16383.
  EXPECT_EQ(zip4_range_list("1", "99999", "0001", "", 'B', out.data(), out.size()), kZip4RangeListTooLong);
  EXPECT_LE(std::string(out.data()).size(), static_cast<std::size_t>(kZip4RangeListLimit));
  // A smaller buffer stops earlier and stays terminated.
  char small[12];
  // Twelve bytes leave 11 for text: the first line takes 7 and a second would reach 14, so it is
  // dropped whole.
  EXPECT_EQ(zip4_range_list("1", "9", "0001", "", 'B', small, sizeof small), kZip4RangeListTooLong);
  EXPECT_STREQ(small, "1\t0001\t");
}

}  // namespace

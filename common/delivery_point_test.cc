/*
 * Checks the check digit, the number cleaning and both delivery point functions, mostly through
 * tables of named cases that a parameterized test runs one by one. The cleaning and primary number
 * tests share one case type, because both take a number and a flag and yield a text. The secondary
 * number tests also compare the reported rule, since different rules can give the same two digits.
 * A randomized test adds the modulo 10 property of the check digit, which holds whatever the
 * digits are.
 */
#include "common/delivery_point.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

struct CheckDigitCase {
  const char* name;
  const char* zip;
  const char* zip4;
  // Copied into a writable buffer by the test, because the function under test changes dp in
  // place.
  const char* dp;
  const char* expected;  // the buffer afterwards
};

class CheckDigit : public testing::TestWithParam<CheckDigitCase> {};

TEST_P(CheckDigit, WritesCheckDigitOrEmptiesBuffer) {
  const CheckDigitCase& c = GetParam();
  // Four bytes are the least the function needs: two digits, the check digit and the NUL.
  char dp[4] = {};
  std::snprintf(dp, sizeof dp, "%s", c.dp);
  // The returned pointer must be the caller's own buffer, also when that buffer has been emptied.
  EXPECT_EQ(fu_check_digit(c.zip, c.zip4, dp), dp);
  EXPECT_STREQ(dp, c.expected);
}

// The digits of 12345, 6789 and 01 add up to 15 + 30 + 1 = 46, so the check digit is 4; eleven
// nines make 99 and give 1. The all-zero case covers the sum for which 10 - 0 must wrap to 0. The
// failing cases break one input at a time, by length, by a character that is no digit or by null,
// and expect an empty buffer.
INSTANTIATE_TEST_SUITE_P(Cases, CheckDigit,
                         testing::Values(CheckDigitCase{"SumOf46Gives4", "12345", "6789", "01", "014"},
                                         CheckDigitCase{"AllZeroGives0", "00000", "0000", "00", "000"},
                                         CheckDigitCase{"SumOf99Gives1", "99999", "9999", "99", "991"},
                                         CheckDigitCase{"EarlierCheckDigitReplaced", "12345", "6789", "019",
                                                        "014"},
                                         CheckDigitCase{"Zip4WithLetter", "12345", "67A9", "01", ""},
                                         CheckDigitCase{"Zip4WithDot", "12345", "67.9", "01", ""},
                                         CheckDigitCase{"Zip4Empty", "12345", "", "01", ""},
                                         CheckDigitCase{"Zip4Short", "12345", "678", "01", ""},
                                         CheckDigitCase{"Zip4Long", "12345", "67890", "01", ""},
                                         CheckDigitCase{"ZipShort", "1234", "6789", "01", ""},
                                         CheckDigitCase{"ZipWithLetter", "1234X", "6789", "01", ""},
                                         CheckDigitCase{"ZipNull", nullptr, "6789", "01", ""},
                                         CheckDigitCase{"DeliveryPointOneDigit", "12345", "6789", "1", ""},
                                         CheckDigitCase{"DeliveryPointNotDigits", "12345", "6789", "A1", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckDigit, DigitSumPlusCheckDigitIsMultipleOfTen) {
  // The fixed seed makes each run draw the same digits, so a failure can be repeated.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int run = 0; run < 100000; ++run) {
    char zip[6], zip4[5], dp[4] = {};
    int sum = 0;
    // Adds each digit to sum while writing it, so the expected total does not depend on the code
    // under test. The text needs n + 1 bytes for the NUL.
    auto fill = [&](char* text, int n) {
      for (int i = 0; i < n; ++i) {
        const int d = digit(random);
        text[i] = static_cast<char>('0' + d);
        sum += d;
      }
      text[n] = '\0';
    };
    fill(zip, 5);
    fill(zip4, 4);
    fill(dp, 2);
    fu_check_digit(zip, zip4, dp);
    // Checked before dp[2] is used: an emptied buffer would otherwise enter the sum below as a
    // wrong digit. ASSERT ends the test at the first bad run instead of reporting up to 100000 of
    // them.
    ASSERT_EQ(std::strlen(dp), 3u) << zip << zip4;
    ASSERT_EQ((sum + (dp[2] - '0')) % 10, 0) << zip << zip4 << dp;
  }
}

TEST(CheckDigit, OfAnyDigitRun) {
  EXPECT_EQ(dpc_check_digit("12345"), 5);  // a ZIP alone: sum 15
  // The sum is 45, and 10 - 5 is 5.
  EXPECT_EQ(dpc_check_digit("123456789"), 5);
  EXPECT_EQ(dpc_check_digit("12345678901"), 4);
  // An empty run gives -1 and not 0, because 0 is a valid check digit.
  EXPECT_EQ(dpc_check_digit(""), -1);
  EXPECT_EQ(dpc_check_digit("12-34"), -1);
}

// In the cleaning test expected is the whole cleaned copy; in the primary number test it is the
// two digits.
struct NumberCase {
  const char* name;
  const char* number;
  int flag;
  const char* expected;
};

class DpcNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(DpcNumber, CleansCopy) {
  const NumberCase& c = GetParam();
  char out[16];
  const int length = fu_dpc_number(c.number, out, sizeof out, c.flag);
  EXPECT_STREQ(out, c.expected);
  // The returned length must agree with the text, because fu_dpc4pno starts its backward scan from
  // it.
  EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
}

// "A 12 1/2" holds two blanks and is cut at the one nearest to the slash, which leaves "A 12".
// With the flag, "-5" becomes "05" at the same length, while an empty number has no first
// character to replace.
INSTANTIATE_TEST_SUITE_P(Cases, DpcNumber,
                         testing::Values(NumberCase{"Plain", "123", 0, "123"},
                                         NumberCase{"FractionCutAtBlank", "12 1/2", 0, "12"},
                                         NumberCase{"FractionAloneIsEmpty", "1/2", 0, ""},
                                         NumberCase{"NearestBlankBeforeSlash", "A 12 1/2", 0, "A 12"},
                                         NumberCase{"FlagZeroesFirst", "-5", 1, "05"},
                                         NumberCase{"FlagOnEmptyStaysEmpty", "", 1, ""},
                                         NumberCase{"NullIsEmpty", nullptr, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DpcNumber, RefusesCopyThatDoesNotFit) {
  // Room for three characters and the NUL, so five digits must be refused as a whole and not cut
  // to "123".
  char out[4];
  EXPECT_EQ(fu_dpc_number("12345", out, sizeof out, 0), -1);
  EXPECT_STREQ(out, "");
}

class DpcPrimary : public testing::TestWithParam<NumberCase> {};

TEST_P(DpcPrimary, GivesTwoDigits) {
  const NumberCase& c = GetParam();
  // Filled with a letter that no result contains, so the digits compared below must come from the
  // call.
  char out[3] = {'x', 'x', 'x'};
  EXPECT_EQ(fu_dpc4pno(out, c.number, c.flag), out);
  EXPECT_STREQ(out, c.expected);
}

// The tail decides most cases: in "123A" the letter is skipped and 23 remains, while the hyphen in
// "12-A" and the lower-case letter in "12a" stop the scan and leave 99. "9123" with the flag is
// read as "0123", so its last two digits stay 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, DpcPrimary,
    testing::Values(NumberCase{"ThreeDigits", "123", 0, "23"}, NumberCase{"OneDigit", "7", 0, "07"},
                    NumberCase{"TrailingLetter", "123A", 0, "23"}, NumberCase{"Fraction", "12 1/2", 0, "12"},
                    NumberCase{"FractionOnly", "1/2", 0, "99"},
                    NumberCase{"DigitsAfterHyphen", "12-3", 0, "03"},
                    NumberCase{"HyphenBeforeLetter", "12-A", 0, "99"},
                    NumberCase{"LettersOnly", "ABC", 0, "99"}, NumberCase{"Empty", "", 0, "99"},
                    NumberCase{"Null", nullptr, 0, "99"},
                    NumberCase{"LowerCaseLetterIsOther", "12a", 0, "99"},
                    NumberCase{"SlashInTail", "12A/B", 0, "99"},  // cut at the slash: no blank, empty
                    NumberCase{"FlagReplacesLeadingMinus", "-5", 1, "05"},
                    NumberCase{"FlagOnLongNumber", "9123", 1, "23"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DpcPrimary, NumberOfAWordsLengthIsReadAndLongerGives99) {
  // 128 characters, which with the NUL exactly fill the 129-byte copy inside fu_dpc4pno.
  const std::string longest = std::string(127, '1') + "2";
  // One character more. It ends in 23, so the 99 expected below shows that the number was refused
  // and not shortened.
  const std::string too_long = longest + "3";
  char out[3];
  EXPECT_STREQ(fu_dpc4pno(out, longest.c_str(), 0), "12");
  EXPECT_STREQ(fu_dpc4pno(out, too_long.c_str(), 0), "99");
}

struct SecondaryCase {
  const char* name;
  const char* number;
  int force;
  const char* expected;
  int rule;
};

class DpcSecondary : public testing::TestWithParam<SecondaryCase> {};

TEST_P(DpcSecondary, GivesTwoDigitsAndRule) {
  const SecondaryCase& c = GetParam();
  char out[3];
  // -1 is no rule number, so a call that left rule unset would fail the comparison.
  int rule = -1;
  EXPECT_EQ(fu_dpc4sno(out, c.number, c.force, &rule), out);
  EXPECT_STREQ(out, c.expected);
  EXPECT_EQ(rule, c.rule);
}

// Worked values: "AB" uses its last letter, 66 + 8 = 74; "K5" gives 5 + 10 * 21 = 215 and keeps
// 15; "1005" has the leading part 10, and 10 % 4 = 2 gives 5 + 50 = 55. "1-05" reads as the three
// digits 105, because other characters are skipped. "2005" and "10005" both give 05 but by
// different rules: 20 is a leading part that folds to 0, while in "10005" the two digits before
// the last two are 00 and nothing is folded.
INSTANTIATE_TEST_SUITE_P(
    Cases, DpcSecondary,
    testing::Values(SecondaryCase{"Forced", "12", 1, "99", kDpcRuleForced},
                    SecondaryCase{"Empty", "", 0, "99", kDpcRuleEmpty},
                    SecondaryCase{"Null", nullptr, 0, "99", kDpcRuleEmpty},
                    SecondaryCase{"FractionOnlyLeavesNothing", "1/2", 0, "00", kDpcRuleNothing},
                    SecondaryCase{"PunctuationOnly", "-#", 0, "00", kDpcRuleNothing},
                    SecondaryCase{"LetterA", "A", 0, "73", kDpcRuleLetters},
                    SecondaryCase{"LetterZ", "Z", 0, "98", kDpcRuleLetters},
                    SecondaryCase{"LastOfSeveralLetters", "AB", 0, "74", kDpcRuleLetters},
                    SecondaryCase{"DigitsThenLetter", "12A", 0, "21", kDpcRuleDigitLetter},
                    SecondaryCase{"DigitThenZ", "3Z", 0, "76", kDpcRuleDigitLetter},
                    SecondaryCase{"LetterJIsZero", "5J", 0, "50", kDpcRuleDigitLetter},
                    SecondaryCase{"LetterThenDigits", "B12", 0, "22", kDpcRuleLetterDigit},
                    SecondaryCase{"KFoldsPastHundred", "K5", 0, "15", kDpcRuleLetterDigit},
                    SecondaryCase{"LeftmostLetterCounts", "U1B2", 0, "12", kDpcRuleLetterDigit},
                    SecondaryCase{"OtherCharactersSkipped", "1-A", 0, "11", kDpcRuleDigitLetter},
                    SecondaryCase{"OneDigit", "7", 0, "07", kDpcRuleDigits},
                    SecondaryCase{"TwoDigits", "42", 0, "42", kDpcRuleDigits},
                    SecondaryCase{"ThreeDigitsLeadingZero", "007", 0, "07", kDpcRuleDigits},
                    SecondaryCase{"ThreeDigits", "105", 0, "30", kDpcRuleLongNumber},
                    SecondaryCase{"Hundred", "100", 0, "25", kDpcRuleLongNumber},
                    SecondaryCase{"FourDigitsLeadingZero", "0105", 0, "30", kDpcRuleLongNumber},
                    SecondaryCase{"FourDigitsZeroZero", "0005", 0, "05", kDpcRuleDigits},
                    SecondaryCase{"FourDigits", "1005", 0, "55", kDpcRuleLongNumber},
                    SecondaryCase{"LeadingPartMultipleOfFour", "2005", 0, "05", kDpcRuleLongNumber},
                    SecondaryCase{"FiveDigits", "12345", 0, "95", kDpcRuleLongNumber},
                    SecondaryCase{"FiveDigitsLeadingPartZero", "10005", 0, "05", kDpcRuleDigits},
                    SecondaryCase{"DigitsAcrossHyphen", "1-05", 0, "30", kDpcRuleLongNumber},
                    SecondaryCase{"FractionAfterNumber", "12 1/2", 0, "12", kDpcRuleDigits}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DpcSecondary, RuleOutMayBeNull) {
  char out[3];
  EXPECT_STREQ(fu_dpc4sno(out, "105", 0, nullptr), "30");
}

}  // namespace

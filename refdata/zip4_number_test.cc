/*
 * Checks the normal form of number texts in both directions, then the raw-text classifiers and the
 * comparison of patterns and segments. The table of form cases runs as one parameterised test that
 * normalises a text, compares pattern and value, and writes the form back; the other tests call
 * the functions directly. A form filled by hand covers a state that normalising a text does not
 * produce.
 */
#include "refdata/zip4_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// back is read only when has_form is true; refused texts list empty strings for pattern and value
// because the form must come back emptied.
struct FormCase {
  const char* name;
  const char* text;
  bool has_form;
  const char* pattern;
  const char* value;
  const char* back;  // zip4_number_text of the form
};

class Zip4NumberForm : public testing::TestWithParam<FormCase> {};

TEST_P(Zip4NumberForm, NormalisesAndWritesBack) {
  const FormCase& c = GetParam();
  zip4_number_form form;
  // Fatal on a mismatch, since the writing back below needs a form that matches the case.
  ASSERT_EQ(zip4_number_norm(c.text, &form), c.has_form);
  EXPECT_STREQ(form.pattern, c.pattern);
  EXPECT_STREQ(form.value, c.value);
  if (!c.has_form) return;
  char back[kZip4MaxFormWidth + 1];
  zip4_number_text(form, back);
  EXPECT_STREQ(back, c.back);
}

// 1-2-3-4-5 has five digit segments and four separators, nine against a limit of eight. The widest
// case fills 10 + 5 three times, exactly 45, so its last digit is refused for width while the
// count is still seven.
INSTANTIATE_TEST_SUITE_P(Texts, Zip4NumberForm,
                         testing::Values(FormCase{"Digits", "123", true, "N", "00123", "123"},
                                         FormCase{"LeadingZeroDigits", "0123", true, "Z", "00123", "0123"},
                                         FormCase{"ManyLeadingZerosKeepOne", "0007", true, "Z", "00007", "07"},
                                         FormCase{"SixDigits", "123456", true, "n", "0000123456", "123456"},
                                         FormCase{"SixDigitsLeadingZero", "012345", true, "z", "0000012345", "012345"},
                                         FormCase{"TenDigits", "1234567890", true, "n", "1234567890", "1234567890"},
                                         FormCase{"ElevenDigitsHaveNoForm", "12345678901", false, "", "", ""},
                                         FormCase{"LettersAfterDigits", "12A", true, "NC", "00012A    ", "12A"},
                                         FormCase{"LongLetterRun", "ABCDEF", true, "c", "ABCDEF    ", "ABCDEF"},
                                         FormCase{"Hyphenated", "12-5", true, "NSN", "00012-00005", "12-5"},
                                         FormCase{"BlankIsASeparator", "12 B", true, "NSC", "00012 B    ", "12 B"},
                                         FormCase{"Fraction", "1/2", true, "NSN", "00001/00002", "1/2"},
                                         FormCase{"EmptyHasTheEmptyForm", "", true, "", "", ""},
                                         FormCase{"NineSegmentsHaveNoForm", "1-2-3-4-5", false, "", "", ""},
                                         FormCase{"WiderThan45HasNoForm", "1234567890A1234567890B1234567890C1", false,
                                                  "", "", ""}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Zip4NumberText, EmptyLetterSegmentAndZeroDigits) {
  zip4_number_form form;
  // An all-blank letter segment cannot come from a text, because a blank there becomes an 'S'
  // segment; the value is five blanks and two zero segments of five.
  std::snprintf(form.pattern, sizeof form.pattern, "CNZ");
  std::snprintf(form.value, sizeof form.value, "     0000000000");
  char out[kZip4MaxFormWidth + 1];
  zip4_number_text(form, out);
  EXPECT_STREQ(out, " 00");  // blank letters, "0" for N, "0" for Z
}

struct ClassCase {
  const char* text;
  int number_class;
  char parity;
  long long value;
};

// 4A7 takes its value 4 from the front and its odd parity from the 7 at the back; in 1 3 the blank
// hides the 3 from the parity.
TEST(Zip4NumberClass, ClassParityAndValue) {
  const ClassCase cases[] = {
      {"", 1, 'B', 0},       {"123", 1, 'O', 123}, {"12A", 2, 'E', 12},  {"12 1/2", 2, 'E', 12},
      {"A", 2, 'B', 0},      {"A12", 3, 'E', 0},   {"12-5", 3, 'O', 12}, {"-DR-", 3, 'B', 0},
      {"12B 3", 3, 'E', 12}, {"1 3", 2, 'O', 1},   {"AB", 3, 'B', 0},    {"4A7", 3, 'O', 4},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(zip4_number_class(c.text), c.number_class);
    EXPECT_EQ(zip4_number_parity(c.text), c.parity);
    EXPECT_EQ(zip4_leading_value(c.text), c.value);
  }
}

TEST(Zip4Patterns, ZAndNOfEitherCaseStandForOneAnother) {
  EXPECT_TRUE(zip4_patterns_agree("ZC", "NC"));
  EXPECT_TRUE(zip4_patterns_agree("zSN", "nSZ"));
  EXPECT_FALSE(zip4_patterns_agree("N", "n"));  // different widths
  EXPECT_FALSE(zip4_patterns_agree("NC", "NCS"));
  EXPECT_FALSE(zip4_patterns_agree("NC", "CN"));
}

TEST(Zip4Segments, BetweenSkipsSeparators) {
  zip4_number_form low, high, in, out, other_sep;
  ASSERT_TRUE(zip4_number_norm("12-1", &low));
  ASSERT_TRUE(zip4_number_norm("12-9", &high));
  ASSERT_TRUE(zip4_number_norm("12-5", &in));
  ASSERT_TRUE(zip4_number_norm("13-5", &out));
  ASSERT_TRUE(zip4_number_norm("12/5", &other_sep));
  EXPECT_TRUE(zip4_segments_between(in, low, high));
  EXPECT_FALSE(zip4_segments_between(out, low, high));
  // The slash against the hyphens makes no difference, as both are 'S' and the digit segments 12
  // and 5 lie within the bounds.
  EXPECT_TRUE(zip4_segments_between(other_sep, low, high));
  EXPECT_TRUE(zip4_has_separator(low));
  zip4_number_form plain;
  ASSERT_TRUE(zip4_number_norm("12A", &plain));
  EXPECT_FALSE(zip4_has_separator(plain));
}

}  // namespace

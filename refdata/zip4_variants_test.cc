/*
 * Table-driven tests of the two variant functions. Each row holds the input and the full list
 * expected, compared in order, so a change in the order of variants fails as well as a missing
 * one. Row names become the test names.
 */
#include "refdata/zip4_variants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct VariantCase {
  const char* name;
  const char* number;
  zip4_variant_rules rules;
  std::vector<std::string> expected;
  int leading_zero_dash;
};

// In "0-12A" only the leading zero is replaced, giving "--12A"; dropping the dash gives "012A",
// and the change between 2 and A gives "A0-12". "AB1" rotates at its change to "1AB" and then by
// one to "B1A".
const VariantCase kVariantCases[] = {
    {"DigitsAlone", "123", {}, {"123"}, -1},
    {"HashDropped", "#12", {}, {"12"}, -1},
    {"TrailingMarker", "12", {false, true, 10}, {"12", "12-0"}, -1},
    {"TrailingMarkerPastTheLimit", "123456789", {false, true, 10}, {"123456789"}, -1},
    {"LeadingZeroOfDigits", "0123", {}, {"0123", "-123"}, 1},
    {"LeadingZeroAfterMarker", "012", {false, true, 10}, {"012", "012-0", "-12"}, 2},
    {"LettersWithoutTheVariantsRule", "12A", {}, {"12A"}, -1},
    {"LettersRotateAtTheChange", "12A", {true, false, 10}, {"12A", "A12"}, -1},
    {"DashesDroppedAndZeroWrittenDash", "0-12A", {true, false, 10}, {"0-12A", "--12A", "012A", "A0-12"}, 1},
    {"TwoLeadingLettersRotateByOne", "AB1", {true, false, 10}, {"AB1", "1AB", "B1A"}, -1},
    {"OneCharacterHasNoVariants", "A", {true, false, 10}, {"A"}, -1},
    {"EmptyNumber", "", {true, true, 10}, {"", "-0"}, -1},
};

class Zip4NumberVariants : public testing::TestWithParam<VariantCase> {};

TEST_P(Zip4NumberVariants, ListsTheNumbersToTry) {
  const VariantCase& c = GetParam();
  // A value the function does not produce, so a result left unset shows.
  int leading = -2;
  EXPECT_EQ(zip4_number_variants(c.number, c.rules, &leading), c.expected);
  EXPECT_EQ(leading, c.leading_zero_dash);
}

// GoogleTest needs these names unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Numbers, Zip4NumberVariants, testing::ValuesIn(kVariantCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct SeparatorCase {
  const char* name;
  const char* base;
  bool every_place;
  std::vector<std::string> expected;
};

// In "-125" the place after the dash is skipped, which leaves two insertions.
const SeparatorCase kSeparatorCases[] = {
    {"DigitsEveryPlace", "125", true, {"1-25", "12-5"}},
    {"NeverBesideADash", "-125", true, {"-1-25", "-12-5"}},
    {"LettersAtTheChanges", "12A", false, {"12-A"}},
    {"EveryChange", "A1B2", false, {"A-1B2", "A1-B2", "A1B-2"}},
    {"OneCharacter", "5", true, {}},
};

class Zip4SeparatorVariants : public testing::TestWithParam<SeparatorCase> {};

TEST_P(Zip4SeparatorVariants, InsertsADash) {
  const SeparatorCase& c = GetParam();
  EXPECT_EQ(zip4_separator_variants(c.base, c.every_place), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, Zip4SeparatorVariants, testing::ValuesIn(kSeparatorCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

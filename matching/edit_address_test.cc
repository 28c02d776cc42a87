// The address text edit.
#include "matching/edit_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One edit: text and trim go in, edited is the whole text expected back.
struct EditCase {
  const char* name;
  const char* text;
  int trim;
  const char* edited;
};

// For ",." both characters become blanks: the second collapses into the first, which is then cut
// as the trailing one, leaving nothing. A tab is dropped rather than turned into a blank, so
// without trim "MA\tIN" closes up to "MAIN".
constexpr EditCase kCases[] = {
    {"RunOfBlanks", "123  MAIN   ST", 0, "123 MAIN ST"},
    {"CommaAndBlank", "123 MAIN ST, APT 4", 0, "123 MAIN ST APT 4"},
    {"PeriodBetweenLetters", "P.O.BOX 5", 0, "P O BOX 5"},
    {"PeriodBeforeDigitStays", "1.5 MILE RD", 0, "1.5 MILE RD"},
    {"PeriodAfterDigitBeforeLetter", "12.A ST", 0, "12 A ST"},
    {"ApostropheJoinsWord", "O'BRIEN ST", 0, "OBRIEN ST"},
    {"TrailingPeriodLeavesNoBlank", "MAIN ST.", 0, "MAIN ST"},
    {"LeadingBlankStaysWithoutTrim", " 12 MAIN", 0, " 12 MAIN"},
    {"LeadingBlankGoesWithTrim", "  12 main  ", 1, "12 MAIN"},
    {"LowerCaseRaised", "12 main st", 0, "12 MAIN ST"},
    {"KeptPunctuation", "#5 & (A)/B", 0, "#5 & (A)/B"},
    {"HyphenRunCollapses", "12--14 MAIN", 0, "12-14 MAIN"},
    {"OtherCharactersDropped", "12 MA\tIN;! ST*", 0, "12 MAIN ST"},
    {"HighBytesDropped", "12 CAF\xC3\xA9 ST", 0, "12 CAF ST"},
    {"CommaRunIsOneBlank", "A,,B", 0, "A B"},
    {"EmptyStaysEmpty", "", 1, ""},
    {"OnlyPunctuation", ",.", 0, ""},
};

class EditAddress : public testing::TestWithParam<EditCase> {};

TEST_P(EditAddress, Edits) {
  const EditCase& c = GetParam();
  // The edit writes into its argument, so each case works on a copy of the constant text.
  std::string text = c.text;
  EXPECT_EQ(edit_address(text.data(), c.trim), text.data());
  // Compared up to the NUL, because the std::string keeps its old length when the edit shortens
  // the text.
  EXPECT_STREQ(text.c_str(), c.edited);
}

INSTANTIATE_TEST_SUITE_P(Texts, EditAddress, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Passes trim as 1, so the null test has to come before the squeeze.
TEST(EditAddressNull, NullIsReturned) { EXPECT_EQ(edit_address(nullptr, 1), nullptr); }

}  // namespace

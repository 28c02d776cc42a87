/*
 * Runs lacs_codes over a table of texts for both kinds of mode and compares the two strings it
 * fills in.
 */
#include "lists/lacs_result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LacsCase {
  const char* name;
  int mode;
  const char* text;
  const char* indicator;
  const char* code;
};

// "<<N13>><<N00>>" shows that table order decides, not position in the text; "00" in mode 0 shows
// that a bare code is no tag.
const LacsCase kLacsCases[] = {
    {"TagNotInIndex", 0, "x<<N00>>y", "N", "00"},
    {"TagSeveral", 0, "<<Y14>>", "Y", "14"},
    {"TagFalsePositive", 0, "<<N13>>", "F", ""},
    {"TagOrderWins", 0, "<<N13>><<N00>>", "N", "00"},
    {"NoTag", 0, "00", "", ""},
    {"Converted", 1, "A01", "Y", "A"},
    {"BracketGroupSkipped", 1, "[920]01", "Y", "A"},
    {"WithoutSecondary", 2, "92", "S", "92"},
    {"NoCode", 1, "ZZ", "", ""},
};

class LacsCodes : public testing::TestWithParam<LacsCase> {};

TEST_P(LacsCodes, GiveIndicatorAndCode) {
  // Sized exactly as the array references of lacs_codes require.
  char indicator[2], code[3];
  lacs_codes(GetParam().mode, GetParam().text, indicator, code);
  EXPECT_STREQ(indicator, GetParam().indicator);
  EXPECT_STREQ(code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Texts, LacsCodes, testing::ValuesIn(kLacsCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

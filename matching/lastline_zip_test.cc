// The written forms of a ZIP in the last token.
#include "matching/lastline_zip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One token text with the expected return value, ZIP and add-on. token_after differs from token
// only for three and four digits, where the lost zeros are put back.
struct form_case {
  const char* name;
  const char* token;
  bool read;
  const char* zip;
  const char* addon;
  const char* token_after;  // the token as the reading leaves it
};

const form_case kForms[] = {
    {"ZipAndAddOn", "12345-6789", true, "12345", "6789", "12345-6789"},
    {"NineDigits", "123456789", true, "12345", "6789", "123456789"},
    {"FiveDigits", "12345", true, "12345", "", "12345"},
    {"ThreeDigitsGetTheirZeros", "501", true, "00501", "", "00501"},
    {"FourDigitsGetTheirZero", "6390", true, "06390", "", "06390"},
    {"AddOnOfZerosDropped", "12345-0000", true, "12345", "", "12345-0000"},
    {"AddOnOfNinesDropped", "123459999", true, "12345", "", "123459999"},
    {"LetterInZip", "1234A", false, "", "", "1234A"},
    {"LetterInAddOn", "12345-67B9", false, "", "", "12345-67B9"},
    {"DashElsewhere", "1234-56789", false, "", "", "1234-56789"},
    {"SixDigits", "123456", false, "", "", "123456"},
    {"TwoDigits", "12", false, "", "", "12"},
};

class ZipForm : public testing::TestWithParam<form_case> {};

TEST_P(ZipForm, Reads) {
  const form_case& c = GetParam();
  // A writable copy, since the reading may lengthen the token in place: "501" grows to "00501".
  char token[16];
  std::snprintf(token, sizeof token, "%s", c.token);
  zip_form form;
  EXPECT_EQ(read_zip_form(token, sizeof token, &form), c.read);
  // Both texts are compared for refused tokens too. For "12345-67B9" they must be empty, so a good
  // ZIP part may not be left behind when the add-on fails.
  EXPECT_STREQ(form.zip, c.zip);
  EXPECT_STREQ(form.addon, c.addon);
  EXPECT_STREQ(token, c.token_after);
}

INSTANTIATE_TEST_SUITE_P(Tokens, ZipForm, testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

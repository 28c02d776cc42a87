/*
 * Checks clean_name and parse_name with tables of cases, one test for each row, and has a separate
 * test for a text over the length limit. Both functions change their argument in place, so the
 * table tests copy the row's text into a std::string and compare that copy afterwards.
 */
#include "dedupe/dup_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CleanCase {
  const char* name;
  const char* text;
  const char* cleaned;
};

// The blank after \xc9 also ends the hex escape, which would otherwise take in any hex digits that
// follow. In that row the byte, the blank and the 2 become three blanks and then one.
const CleanCase kCleans[] = {
    {"UpperCasesAndSqueezes", "  john   smith ", "JOHN SMITH"},
    {"DropsHyphens", "MARY SMITH-JONES", "MARY SMITHJONES"},
    {"AmpersandAndPunctuationBecomeBlanks", "O'BRIEN & SONS, INC.", "O BRIEN SONS INC"},
    {"DigitsAndHighBytesBecomeBlanks", "JOSE\xc9 2ND", "JOSE ND"},
    {"NothingLeft", " & - ", ""},
};

class CleanName : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanName, KeepsLettersOnly) {
  std::string text = GetParam().text;
  clean_name(text);
  EXPECT_EQ(text, GetParam().cleaned);
}

// The name column becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, CleanName, testing::ValuesIn(kCleans),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
  const char* name;
  const char* text;
  int result;
  // Checked for failed rows too: THE FAMILY returns -1 and still leaves FAMILY behind.
  const char* name_text;  // the name text after parsing
  const char* first;
  const char* middle;
  const char* last;
  const char* suffix;
  // Rests on the firm word table, so a change there can alter the number while parse_name stays
  // the same.
  int firm_words;
};

// LastNameOf21 is one letter over the limit of 20 for a single word, whereas JoinedLastNameOf23
// passes as VON with 20 letters after it.
const ParseCase kParses[] = {
    {"FirstMiddleLastSuffix", "John A Smith Jr", 0, "JOHN A SMITH JR", "JOHN", "A", "SMITH", "JR", 1},
    {"TheJonesFamily", "THE JONES FAMILY", 0, "JONES FAMILY", "", "", "JONES", "", 0},
    {"ParticleJoinsTheLastName", "MARY VAN DYKE", 0, "MARY VAN DYKE", "MARY", "", "VANDYKE", "", 0},
    {"ParticleAloneBeforeTheLastName", "VAN DYKE", 0, "VAN DYKE", "", "", "VANDYKE", "", 0},
    // Every word is counted as a firm word when the table knows it: DR, MD,
    // JR and MR are abbreviations of its words.
    {"TitleAndDroppedSuffix", "DR JOHN SMITH MD", 0, "DR JOHN SMITH MD", "JOHN", "", "SMITH", "", 2},
    {"LastKeptSuffixMetGoingBackwards", "JOHN SMITH III JR", 0, "JOHN SMITH III JR", "JOHN", "", "SMITH", "III", 1},
    {"WordsAfterTheMiddleAreNotUsed", "ANNA MARIA LUISA GARCIA", 0, "ANNA MARIA LUISA GARCIA", "ANNA", "MARIA",
     "GARCIA", "", 0},
    {"OnlyATitle", "MR", -1, "MR", "", "", "", "", 1},
    {"OnlySuffixes", "JR ESQ", -1, "JR ESQ", "", "", "", "", 2},
    {"OnlyFamily", "THE FAMILY", -1, "FAMILY", "", "", "", "", 0},
    {"Empty", "", -1, "", "", "", "", "", 0},
    {"FirstNameOf16", "ABCDEFGHIJKLMNOP SMITH", -1, "ABCDEFGHIJKLMNOP SMITH", "", "", "", "", 0},
    {"LastNameOf21", "JOHN ABCDEFGHIJKLMNOPQRSTU", -1, "JOHN ABCDEFGHIJKLMNOPQRSTU", "", "", "", "", 0},
    {"JoinedLastNameOf23", "JOHN VON ABCDEFGHIJKLMNOPQRST", 0, "JOHN VON ABCDEFGHIJKLMNOPQRST", "JOHN", "",
     "VONABCDEFGHIJKLMNOPQRST", "", 0},
    {"JoinedLastNameOf24", "JOHN VON ABCDEFGHIJKLMNOPQRSTUV", -1, "JOHN VON ABCDEFGHIJKLMNOPQRSTUV", "", "", "", "",
     0},
    {"FirmWordsAreCounted", "ACME ACCOUNTING ACCTG SERVICE", 0, "ACME ACCOUNTING ACCTG SERVICE", "ACME",
     "ACCOUNTING", "SERVICE", "", 3},
};

class ParseName : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseName, FindsTheParts) {
  const ParseCase& c = GetParam();
  std::string text = c.text;
  dup_name_parts parts;
  EXPECT_EQ(parse_name(text, &parts), c.result);
  EXPECT_EQ(text, c.name_text);
  EXPECT_EQ(parts.first, c.first);
  EXPECT_EQ(parts.middle, c.middle);
  EXPECT_EQ(parts.last, c.last);
  EXPECT_EQ(parts.suffix, c.suffix);
  EXPECT_EQ(parts.firm_words, c.firm_words);
}

INSTANTIATE_TEST_SUITE_P(Names, ParseName, testing::ValuesIn(kParses),
                         [](const auto& info) { return std::string(info.param.name); });

// The text has 5 + 130 = 135 characters, over 127, so parse_name returns before it cleans
// anything.
TEST(ParseName, NameLongerThan127IsNotParsed) {
  std::string text = "JOHN " + std::string(130, 'X');
  dup_name_parts parts;
  EXPECT_EQ(parse_name(text, &parts), -1);
}

}  // namespace

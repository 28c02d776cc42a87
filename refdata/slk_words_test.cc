/*
 * Checks the splitting and sorting of firm words and the bytes of the SuiteLink key, without a
 * database. The split cases run through one parameterized test that joins the words with |, so a
 * wrong count and a wrong word both show up as a different string. The key cases compare the DPV
 * key bytes and the 40 text characters separately.
 */
#include "refdata/slk_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads only the first n slots, since the tests leave the word list uninitialized and the splitter
// fills no more than it returns.
std::string joined(const fcmn_word_list& words, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i == 0 ? "" : "|") + std::string(words[i]);
  return s;
}

struct SplitCase {
  const char* name;
  std::string firm;
  std::string words;  // joined by |
};

class SlkSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(SlkSplit, SplitsLikeTheLookup) {
  fcmn_word_list words;
  const int n = slk_split_words(GetParam().firm, words);
  EXPECT_EQ(joined(words, n), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Firms, SlkSplit,
    testing::Values(SplitCase{"Blank", "ACME CO", "ACME|CO"}, SplitCase{"OneLetterJoinedByOneMark", "A&B", "AB"},
                    SplitCase{"TwoLettersAfterTheMarkStayApart", "A&BC", "A|BC"},
                    SplitCase{"TwoLettersBeforeTheMarkEndTheWord", "AT&T", "AT|T"},
                    SplitCase{"Initials", "A.B.C.", "ABC"}, SplitCase{"InitialsBeforeAName", "J C PENNEY", "JC|PENNEY"},
                    SplitCase{"MarksAfterMarksAreIgnored", "A&&B", "AB"},
                    SplitCase{"RunOfMarksBetweenWords", "ACME -- CO", "ACME|CO"},
                    SplitCase{"LeadingAndTrailingMarks", "--ACME..", "ACME"},
                    SplitCase{"DigitsAreWordCharacters", "7-ELEVEN 24", "7|ELEVEN|24"},
                    SplitCase{"BytesAboveAsciiAreMarks", "CAF\xC9 NOIR", "CAF|NOIR"}, SplitCase{"OnlyMarks", "&.-", ""},
                    SplitCase{"Empty", "", ""},
                    SplitCase{"WordCutAt128", std::string(130, 'X') + " Y", std::string(128, 'X') + "|Y"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(SlkSplitLimits, KeepsThe32FirstWords) {
  std::string firm;
  // Makes W0 to W39, 40 words, so the last eight are dropped and slot 31 holds W31.
  for (int i = 0; i < 40; ++i) firm += "W" + std::to_string(i) + " ";
  fcmn_word_list words;
  ASSERT_EQ(slk_split_words(firm, words), 32);
  EXPECT_STREQ(words[31], "W31");
}

TEST(SlkSort, AscendingByteOrderKeepingDuplicates) {
  fcmn_word_list words;
  const int n = slk_split_words("ZETA ACME acme ACME 9LIVES", words);
  slk_sort_words(words, n);
  // Digits sort before capitals and capitals before small letters, so acme comes after ZETA.
  EXPECT_EQ(joined(words, n), "9LIVES|ACME|ACME|ZETA|acme");
}

// The key of 12345-6789, primary 123 (the DPV key 1234567890000123000) and
// the words ACME COMPANY: 8 bytes of the DPV key, then the words, a blank,
// blanks to 40.
TEST(SlkKey, DpvKeyThenTheWords) {
  struct Case {
    const char* name;
    std::vector<const char*> words;
    std::string text;  // the 40 characters after the DPV key
  };
  // Must outlive the cases, which keep only its c_str() pointer. Its 45 characters overrun the 40
  // of the text.
  const std::string long_word(45, 'L');
  // LastWordCut: 26 letters and a blank leave room for 13 of the second word. WordEndingAt40: 39
  // letters and the blank fill the text, so NEXT adds nothing.
  const Case cases[] = {
      {"TwoWords", {"ACME", "COMPANY"}, "ACME COMPANY" + std::string(28, ' ')},
      {"OneWord", {"ACME"}, "ACME" + std::string(36, ' ')},
      {"CutAt40", {long_word.c_str()}, std::string(40, 'L')},
      {"LastWordCut",
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHIJKLM"},
      {"WordEndingAt40",
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM", "NEXT"},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t key[slk_format::kKeySize + 1];
    key[slk_format::kKeySize] = 0xAA;  // nothing is written past the key
    slk_make_key(1234567890000123000u, c.words, key);
    // The DPV key is stored with its highest byte first, whatever the byte order of the machine.
    EXPECT_EQ(std::vector<uint8_t>(key, key + 8),
              (std::vector<uint8_t>{0x11, 0x22, 0x10, 0xF4, 0x76, 0x8F, 0x94, 0x78}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key + 8), 40), c.text);
    EXPECT_EQ(key[slk_format::kKeySize], 0xAA);
  }
}

}  // namespace

/*
 * Checks word splitting, list membership and the directional codes, mostly at their limits: words
 * at and over 127 characters, texts at and over 32 words, empty list elements and null arguments.
 * The splitting cases run as named parameterized tests; the rest loop over small tables or build
 * their text in the test.
 */
#include "common/words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> words;
};

// The table is built on the first call and then kept. The long-word rows follow the cut at 127:
// 200 characters leave 73 for the next word, and 130 leave 3, after which the trailing blank still
// adds its empty word.
const std::vector<SplitCase>& split_cases() {
  static const std::vector<SplitCase> cases = {
      {"Plain", "N MAIN ST", {"N", "MAIN", "ST"}},
      {"TrailingBlankGivesEmptyWord", "A  B ", {"A", "B", ""}},
      {"LeadingWhiteSpaceSkipped", " \t A", {"A"}},
      {"Empty", "", {}},
      {"WhiteSpaceOnly", "   ", {}},
      {"LongWordCut", std::string(200, 'X'), {std::string(127, 'X'), std::string(73, 'X')}},
      {"WordOfExactly127", std::string(127, 'Y') + " Z", {std::string(127, 'Y'), "Z"}},
      {"LongWordCutThenBlank", std::string(130, 'X') + " ", {std::string(127, 'X'), "XXX", ""}},
  };
  return cases;
}

class FcmnWords : public testing::TestWithParam<SplitCase> {};

TEST_P(FcmnWords, SplitsAtWhiteSpace) {
  const SplitCase& c = GetParam();
  fcmn_word_list words;
  // A wrong count has to end the test here, because the loop below would otherwise read slots that
  // were never filled.
  ASSERT_EQ(fcmn_words(c.text.c_str(), words), static_cast<int>(c.words.size()));
  // With a std::string on one side this compares the characters, not the addresses.
  for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(words[i], c.words[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Texts, FcmnWords, testing::ValuesIn(split_cases()),
                         [](const auto& info) { return info.param.name; });

// The words are numbered from W0, so the last one kept, the 32nd, is W31.
TEST(FcmnWords, StopsAfter32Words) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "W" + std::to_string(i) + " ";
  fcmn_word_list words;
  EXPECT_EQ(fcmn_words(text.c_str(), words), FCMN_MAX_WORDS);
  EXPECT_STREQ(words[31], "W31");  // no empty word past the last slot
}

// The blank after the last word would call for an empty word in a 33rd slot, which the list does
// not have.
TEST(FcmnWords, ThirtyTwoWordsAndATrailingBlank) {
  std::string text;
  for (int i = 0; i < 32; ++i) text += "W ";
  fcmn_word_list words;
  EXPECT_EQ(fcmn_words(text.c_str(), words), FCMN_MAX_WORDS);
  EXPECT_STREQ(words[31], "W");
}

// S and STR surround the element ST to show that neither a shorter nor a longer name matches. With
// '\0' as separator the whole list is one element, so "A,B" matches itself.
TEST(FcmnInList, MatchesWholeElements) {
  struct Case {
    const char* name;
    const char* list;
    char separator;
    int expected;
  } cases[] = {
      {"ST", "AVE,ST,RD", ',', 1},  {"AVE", "AVE,ST,RD", ',', 1}, {"RD", "AVE,ST,RD", ',', 1},
      {"S", "AVE,ST,RD", ',', 0},   {"STR", "AVE,ST,RD", ',', 0}, {"ST", "AVE ST RD", ' ', 1},
      {"", "A,,B", ',', 1},         {"", "A,B", ',', 0},         {"A,B", "A,B", '\0', 1},
      {"A", "", ',', 0},            {nullptr, "A", ',', 0},       {"A", nullptr, ',', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " in " + (c.list ? c.list : "(null)"));
    EXPECT_EQ(fcmn_in_list(c.name, c.list, c.separator), c.expected);
  }
}

TEST(Directionals, CodesAndTextsRoundTrip) {
  // The empty text at index 0 only fills the place of code 0, so that texts[code] lines up with
  // the codes 1 to 8.
  const char* texts[] = {"", "N", "NE", "NW", "S", "SE", "SW", "E", "W"};
  for (int code = 1; code <= 8; ++code) {
    char buffer[FCMN_DIR_TEXT_SIZE];
    EXPECT_STREQ(fcmn_dir_text(code, buffer, sizeof buffer), texts[code]);
    EXPECT_EQ(fcmn_dir_code(texts[code]), code);
  }
}

TEST(Directionals, OtherTextsAndCodes) {
  for (const char* text : {"", "NORTH", "n", "NNE", "N "}) EXPECT_EQ(fcmn_dir_code(text), FCMN_DIR_NONE) << text;
  for (int code : {0, 9, -1, 255}) {
    // Starting from XX shows that an unknown code really clears the buffer instead of leaving it
    // untouched.
    char buffer[FCMN_DIR_TEXT_SIZE] = "XX";
    EXPECT_STREQ(fcmn_dir_text(code, buffer, sizeof buffer), "") << code;
  }
  char small[2];
  EXPECT_STREQ(fcmn_dir_text(FCMN_DIR_NE, small, sizeof small), "N");  // cut to fit
}

}  // namespace

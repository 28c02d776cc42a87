/*
 * Checks the word shape helpers against tables of words and expected results. The small helpers
 * loop over their table inside one test, with the word traced into a failure message, while
 * fcmn_word_class gets one parameterized test per word, so that each shape passes or fails under
 * its own name. Many rows are near misses that sit just across a boundary from a word of another
 * shape.
 */
#include "common/word_shape.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

TEST(WordShape, Vowels) {
  for (char c : std::string("AEIOUY")) EXPECT_EQ(fcmn_is_vowel(c), 1) << c;
  // The lower-case a, e and y pin down that only upper-case vowels count.
  for (char c : std::string("BHWZaey1 ")) EXPECT_EQ(fcmn_is_vowel(c), 0) << c;
}

struct TextCase {
  const char* text;
  int numeric;
  int alpha;
  int mixed;
};

// Each row runs through three functions, with the results in the order numeric, alpha, mixed. A
// lone "." counts as both numeric and alphabetic text of length 1, but is a foreign character (-2)
// to the mixed test.
TEST(WordShape, NumericAlphaAndMixed) {
  constexpr TextCase kCases[] = {
      {"123", 3, 0, 1},      {"12.5", 4, 0, -2},     {"MAIN", 0, 4, 0},     {"ST.", 0, 3, -2},
      {"", 0, 0, 0},         {"12B", 0, 0, 2},       {"B12", 0, 0, 2},      {"12-B", 0, 0, -2},
      {"1234567890A", 0, 0, 0},  // mixed but longer than 10
      {"12B MAINSTREET", 0, 0, 0},  // the scan stops at the blank; the whole text counts for the length
      {"12B ST", 0, 0, 2},       {"MAIN 12", 0, 0, 0}, {".", 1, 1, -2},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fcmn_is_numeric(c.text), c.numeric);
    EXPECT_EQ(fcmn_is_alpha(c.text), c.alpha);
    EXPECT_EQ(fcmn_mixed_class(c.text), c.mixed);
  }
}

// The limit is tried on both sides: one "-" with n = 1 passes, two fail. "12-" shows an extra
// character replacing the letter, and the last row shows that a null set of extras is accepted.
TEST(WordShape, AlnumLength) {
  struct Case {
    const char* word;
    const char* extra;
    int n;
    int expected;
  } cases[] = {
      {"12B", "", 0, 3},    {"12-B", "-", 1, 4},  {"12--B", "-", 1, 0}, {"12-", "-", 1, 3},
      {"12", "-", 1, 0},    {"AB", "-", 1, 0},    {"12#B", "-", 1, 0},  {"1/2", "/", 1, 3},
      {"", "-", 1, 0},      {"12B", nullptr, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(fcmn_alnum_len(c.word, c.extra, c.n), c.expected);
  }
}

struct ClassCase {
  const char* word;
  int shape;
};

// The ordinals cover both edges of the 4 to 20 rule (3RD and 4TH, 20TH and 22ND) and numbers above
// 100, where only the last two digits count. The words of 11 characters lie one past the length
// limit for MIXED.
constexpr ClassCase kClasses[] = {
    {"12", FCMN_SHAPE_DIGITS},
    {"MAIN", FCMN_SHAPE_LETTERS},
    {"", FCMN_SHAPE_LETTERS},
    {"21ST", FCMN_SHAPE_ORDINAL},
    {"11TH", FCMN_SHAPE_ORDINAL},
    {"1ST", FCMN_SHAPE_ORDINAL},
    {"2ND", FCMN_SHAPE_ORDINAL},
    {"3RD", FCMN_SHAPE_ORDINAL},
    {"4TH", FCMN_SHAPE_ORDINAL},
    {"12TH", FCMN_SHAPE_ORDINAL},
    {"13TH", FCMN_SHAPE_ORDINAL},
    {"20TH", FCMN_SHAPE_ORDINAL},
    {"22ND", FCMN_SHAPE_ORDINAL},
    {"101ST", FCMN_SHAPE_ORDINAL},
    {"111TH", FCMN_SHAPE_ORDINAL},
    {"100TH", FCMN_SHAPE_ORDINAL},
    {"21TH", FCMN_SHAPE_NUMBER_LETTERS},  // wrong ending: digits then letters
    {"11ST", FCMN_SHAPE_NUMBER_LETTERS},
    {"1/2", FCMN_SHAPE_FRACTION},
    {"31/2", FCMN_SHAPE_FRACTION},
    {"1/2A", FCMN_SHAPE_FRACTION},
    {"1/2AB", FCMN_SHAPE_MIXED},
    {"1/", FCMN_SHAPE_OTHER},
    {"/2", FCMN_SHAPE_OTHER},
    {"1/2/3", FCMN_SHAPE_OTHER},
    {"A1/2", FCMN_SHAPE_OTHER},
    {"123A", FCMN_SHAPE_NUMBER_LETTERS},
    {"12AB", FCMN_SHAPE_NUMBER_LETTERS},
    {"123ABC", FCMN_SHAPE_MIXED},  // three letters come before digits-then-letters
    {"A12", FCMN_SHAPE_MIXED},
    {"1A2B", FCMN_SHAPE_MIXED},
    {"4A5", FCMN_SHAPE_MIXED},
    {"12345678ABC", FCMN_SHAPE_LETTERS},  // mixed and longer than 10
    {"A123456789B", FCMN_SHAPE_LETTERS},
    {"12-B", FCMN_SHAPE_OTHER},
    {"MAIN.", FCMN_SHAPE_OTHER},
};

class WordClass : public testing::TestWithParam<ClassCase> {};

TEST_P(WordClass, GivesTheShape) { EXPECT_EQ(fcmn_word_class(GetParam().word), GetParam().shape); }

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants each name
// unique. Other characters therefore become "_", and the index keeps apart words that turn into
// the same text: "1/2" at index 18 is named w1_2_18.
INSTANTIATE_TEST_SUITE_P(Words, WordClass, testing::ValuesIn(kClasses), [](const auto& info) {
  std::string name = "w";
  // The cast matters because std::isalnum is undefined for a negative char value.
  for (char c : std::string(info.param.word)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + "_" + std::to_string(info.index);
});

}  // namespace

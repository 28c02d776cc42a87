#include "dedupe/fuzzy_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScoreCase {
  const char* name;
  const char* a;
  const char* b;
  int score;
};

// Worked by hand: the mean of A's word scores and the mean of B's (100 a
// paired word), halved; the phonetic score of the whole texts stays below
// 85 unless a case says otherwise.
const ScoreCase kScores[] = {
    {"EqualTexts", "JOHN SMITH", "JOHN SMITH", 105},
    {"EqualTextsOfNoise", "THE & INC", "THE & INC", 105},
    // AVENUE is the full word of the suffix AVE: (190 / 2 + 200 / 2) / 2.
    {"SuffixNameInTheFirstText", "PARK AVENUE", "PARK AVE", 97},
    // AVE is no full word of AVENUE, and their similarity, 33, is below 40:
    // (100 / 2 + 100 / 2) / 2.
    {"SuffixAbbreviationInTheFirstText", "PARK AVE", "PARK AVENUE", 50},
    {"DirectionalName", "NORTH SHORE CLINIC", "N SHORE CLINIC", 98},
    // LLC left in B only: 100, less 5.
    {"NoiseWordOfTheSecondTextCostsFive", "SMITH BAKERY", "SMITH BAKERY LLC", 95},
    // INC in A only scores 80: (280 / 3 + 100) / 2.
    {"NoiseWordOfTheFirstTextScores80", "SMITH BAKERY INC", "SMITH BAKERY", 96},
    {"SpanishArticleIsNoise", "CASA DEL SOL", "CASA SOL", 96},
    // The similarity of the two words is 40: (40 + 40) / 2.
    {"LeftoverPairAt40", "ABCDE", "ABXYZ", 40},
    {"LeftoverPairAt39IsNotMade", "BCDFGHJKLMNP", "BCDFGQQQQQQ", 0},
    {"TableAbbreviation", "SMITH ACCOUNTING", "SMITH ACCTG", 97},
    {"ThreeWordForm", "BARBEQUE HOUSE", "BAR B Q HOUSE", 98},
    // Reverse pass: a two-word form of the first text pairs only from its
    // third word on, so R R at the start stays unpaired.
    {"ReverseTwoWordFormFromTheThirdWord", "SMITH R R", "SMITH RAILROAD", 96},
    // (100 / 3 + 100 / 2) / 2: only SMITH pairs.
    {"ReverseTwoWordFormNotAtTheStart", "R R SMITH", "RAILROAD SMITH", 41},
    {"OrdinalAndRomanNumeral", "3RD STREET BAKERY", "III STREET BAKERY", 96},
    {"FirstTextWithoutWords", "   ", "SMITH", 0},
    {"SecondTextWithoutWords", "SMITH", "", 0},
};

class FuzzyNameScore : public testing::TestWithParam<ScoreCase> {};

TEST_P(FuzzyNameScore, PairsTheWords) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(fuzzy_name_score(c.a, c.b), c.score);
}

INSTANTIATE_TEST_SUITE_P(Texts, FuzzyNameScore, testing::ValuesIn(kScores),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FuzzyNameScore, LongTextsAreHeldWhole) {
  // Two texts of 21 words of 20 letters: 882 bytes of words, more than a
  // store of 256 bytes; the last words still pair.
  std::string a;
  std::string b;
  for (int w = 0; w < 21; ++w) {
    const std::string word(20, static_cast<char>('A' + w));
    a += word + " ";
    b += word + " ";
  }
  a += "EXTRA";
  b += "OTHER";
  EXPECT_EQ(fuzzy_name_score(a.c_str(), b.c_str()), 100);  // the 22nd words are ignored
}

struct SimilarityCase {
  const char* name;
  const char* a;
  const char* b;
  int score;
};

const SimilarityCase kSimilarities[] = {
    {"EqualPrimaryCodes", "JOHN", "JON", 100},
    // JHN and JN differ; both alternates are AN.
    {"EqualAlternateCodes", "JOHAN", "JOHN", 100},
    // KTRN and KTRN: CATHERINE and KATHRYN sound the same.
    {"SpellingsOfOneSound", "CATHERINE", "KATHRYN", 100},
    // MR and MRFN, two edits each way: (6 - 2 - 2) / 6.
    {"SimilarityOfThePrimaryCodes", "MARY", "MARVIN", 33},
    {"NothingAlike", "ZOE", "BOB", 0},
};

class WordSimilarity : public testing::TestWithParam<SimilarityCase> {};

TEST_P(WordSimilarity, ComparesDoubleMetaphoneCodes) {
  const SimilarityCase& c = GetParam();
  EXPECT_EQ(word_similarity(c.a, c.b), c.score);
  EXPECT_EQ(word_similarity(c.b, c.a), c.score);
}

INSTANTIATE_TEST_SUITE_P(Words, WordSimilarity, testing::ValuesIn(kSimilarities),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "common/similarity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/thread_context.h"

namespace {

struct DistanceCase {
  const char* name;
  std::string a;
  std::string b;
  int distance;
};

const std::vector<DistanceCase>& distance_cases() {
  static const std::vector<DistanceCase> cases = {
      {"FlawLawn", "FLAW", "LAWN", 2},
      {"Equal", "MAIN", "MAIN", 0},
      {"Kitten", "KITTEN", "SITTING", 3},
      {"CaseCounts", "Main", "MAIN", 3},
      // An empty text is as far from another as that text is long.
      {"EmptyFirst", "", "ABC", 3},
      {"EmptySecond", "ABC", "", 3},
      {"BothEmpty", "", "", 0},
      // Longer than any fixed row: texts of any length are safe.
      {"LongTexts", std::string(2000, 'A'), std::string(1990, 'A') + "BBBBBBBBBB", 10},
      {"LongAgainstShort", std::string(700, 'A'), "A", 699},
  };
  return cases;
}

class EditDistance : public testing::TestWithParam<DistanceCase> {};

TEST_P(EditDistance, CountsEditsEachWay) {
  const DistanceCase& c = GetParam();
  const int la = static_cast<int>(c.a.size());
  const int lb = static_cast<int>(c.b.size());
  EXPECT_EQ(edit_distance(c.a.c_str(), la, c.b.c_str(), lb), c.distance);
  EXPECT_EQ(edit_distance(c.b.c_str(), lb, c.a.c_str(), la), c.distance);
}

INSTANTIATE_TEST_SUITE_P(Texts, EditDistance, testing::ValuesIn(distance_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(EditDistance, LengthsLimitTheTexts) {
  EXPECT_EQ(edit_distance("MAINE", 4, "MAIN", 4), 0);
  EXPECT_EQ(edit_distance("ABC", -1, "AB", 2), 2);  // a negative length counts as 0
}

struct SimilarityCase {
  const char* name;
  const char* a;
  const char* b;
  int percent;
};

constexpr SimilarityCase kSimilarities[] = {
    {"Equal", "MAIN", "MAIN", 100},
    {"Unlike", "ABC", "XYZ", 0},
    {"OneLetterMore", "MAIN", "MAINE", 77},
    {"CutTowardZero", "BRDG", "BRIDGE", 60},
    {"EmptyAgainstText", "", "ABC", 0},
    {"TextAgainstEmpty", "ABC", "", 0},
    {"BothEmpty", "", "", 100},
    {"DistancesExceedLengths", "A", "XYZW", 0},
};

class Similarity : public testing::TestWithParam<SimilarityCase> {};

TEST_P(Similarity, GivesThePercent) {
  const SimilarityCase& c = GetParam();
  EXPECT_EQ(similarity(c.a, c.b), c.percent);
  EXPECT_EQ(similarity(c.b, c.a), c.percent);
}

INSTANTIATE_TEST_SUITE_P(Texts, Similarity, testing::ValuesIn(kSimilarities),
                         [](const auto& info) { return std::string(info.param.name); });

// Word lists as fcmn_words leaves them, with the Puerto Rico flag of the
// calling thread set as the case needs.
class TokenSimilarity : public testing::Test {
 protected:
  void TearDown() override { thread_common_context().puerto_rico = 0; }
  int Score(const char* text, std::initializer_list<const char*> list, const char* required = nullptr) {
    int n = 0;
    for (const char* w : list) std::strcpy(words_[n++], w);
    return token_similarity(text, words_, n, required);
  }
  fcmn_word_list words_{};
};

TEST_F(TokenSimilarity, EqualWordsScore100) { EXPECT_EQ(Score("N MAIN ST", {"N", "MAIN", "ST"}), 100); }

TEST_F(TokenSimilarity, OtherWordCountScores0) { EXPECT_EQ(Score("N MAIN ST", {"MAIN", "ST"}), 0); }

TEST_F(TokenSimilarity, MissingRequiredWordIsMinusOne) {
  EXPECT_EQ(Score("N MAIN ST", {"N", "MAIN", "ST"}, "AVE"), -1);
  EXPECT_EQ(Score("N MAIN ST", {"N", "MAIN", "ST"}, "MAIN"), 100);
  EXPECT_EQ(Score("N MAIN ST", {"N", "MAIN", "ST"}, ""), 100);
  EXPECT_EQ(Score("N MAIN ST", {"MAIN", "ST"}, "AVE"), -1);  // checked before the count
}

TEST_F(TokenSimilarity, NoWordsScore0) {
  EXPECT_EQ(Score("", {}), 0);
  EXPECT_EQ(Score("   ", {}), 0);
}

TEST_F(TokenSimilarity, SimilarWordsKeepTheirScore) {
  EXPECT_EQ(Score("MAINE ST", {"MAIN", "ST"}), (77 + 100) / 2);
}

// BRDG is 60 per cent like BRIDGE and abbreviates it: that lifts it to 70
// except in the last position.
TEST_F(TokenSimilarity, AbbreviationCountsExceptInTheLastPosition) {
  EXPECT_EQ(Score("OLD BRDG", {"OLD", "BRIDGE"}), (100 + 60) / 2);
  EXPECT_EQ(Score("BRDG RD", {"BRIDGE", "RD"}), (70 + 100) / 2);
}

// Known pairs count in every position, the last one too; the Puerto Rico
// flag of the thread chooses the city pairs instead of the street pairs.
TEST_F(TokenSimilarity, KnownPairsFollowThePuertoRicoFlag) {
  EXPECT_EQ(Score("ST MARYS", {"SAINT", "MARYS"}), (70 + 100) / 2);
  EXPECT_EQ(Score("MARYS ST", {"MARYS", "SAINT"}), (100 + 70) / 2);
  EXPECT_EQ(Score("ROSA FCO", {"ROSA", "FRANCISCO"}), (100 + 0) / 2);
  thread_common_context().puerto_rico = 1;
  EXPECT_EQ(Score("ROSA FCO", {"ROSA", "FRANCISCO"}), (100 + 70) / 2);
  EXPECT_EQ(Score("MARYS ST", {"MARYS", "SAINT"}), (100 + 14) / 2);
}

}  // namespace

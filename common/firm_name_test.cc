#include "common/firm_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ScoreCase {
  const char* name;
  const char* record;
  const char* request;
  int words;  // the word pairing score; -1 when no words are paired
  int score;
};

// The word scores follow the pairing by hand: the mean of the record's
// word scores and the mean of the request's (100 a paired word), halved.
constexpr ScoreCase kScores[] = {
    {"EqualTexts", "SMITH ACCOUNTING INC", "SMITH ACCOUNTING INC", -1, 105},
    // SMITH 100, ACCOUNTING 90 by the table, INC 80 as a legal form:
    // (200 / 2 + 270 / 3) / 2.
    {"TableAbbreviationAndLegalForm", "SMITH ACCOUNTING INC", "SMITH ACCTG", 95, 95},
    {"LegalFormOfTheRecordOnly", "SMITH BAKERY INC", "SMITH BAKERY", 96, 96},
    // LLC pairs but costs 5: 100 - 5.
    {"LegalFormOfTheRequestCostsFive", "SMITH BAKERY", "SMITH BAKERY LLC", 95, 95},
    // 3RD and III 80: (300 / 3 + 280 / 3) / 2.
    {"OrdinalAndRomanNumeral", "3RD STREET BAKERY", "III STREET BAKERY", 96, 96},
    // BAR B Q as one three-word form: (400 / 4 + 190 / 2) / 2; the texts
    // sound alike (100), so the result moves half-way toward it.
    {"ThreeWordForm", "BARBEQUE HOUSE", "BAR B Q HOUSE", 97, 98},
    {"TwoWordForm", "COOPERATIVE MARKET", "CO OP MARKET", 97, 97},
    {"RequestWordInTheTable", "SMITH ACCTG", "SMITH ACCOUNTING", 97, 97},
    {"RequestTwoWordFormAfterTheFirstWord", "SMITH R R", "SMITH RAILROAD", 96, 96},
    {"RequestTwoWordFormAtTheFirstWord", "R R SMITH", "RAILROAD SMITH", 96, 96},
    {"SuffixWord", "PARK AVENUE DELI", "PARK AVE DELI", 98, 98},
    {"DirectionalWord", "NORTH SHORE CLINIC", "N SHORE CLINIC", 98, 98},
    // SMITH and SMYTHE share their sound keys: at least 80.
    {"SoundAlikeWord", "SMITH BAKERY", "SMYTHE BAKERY", 95, 97},
    // WIDGETS and GADGETS only look alike: their similarity, 71, on both
    // sides.
    {"SimilarWord", "ACME WIDGETS", "ACME GADGETS", 85, 85},
    // AC and ACCUNT both abbreviate ACCOUNT: 50 before the last chance.
    {"LastChanceAbbreviations", "SMITH AC", "SMITH ACCUNT", 97, 97},
    {"OneWordUnderForty", "ACME", "ZOO", 0, 0},
    // LLC alone in eleven words: (100 / 11 + 0) / 2 = 4, less 5 stays 0.
    {"PenaltyStopsAtZero", "ZEBRA", "LLC 1 2 3 4 5 6 7 8 9 10", 0, 0},
    {"BlankRecord", "", "SMITH", -1, 0},
    {"BlankRequest", "SMITH", " \t ", -1, 0},
    {"BothBlank", "   ", "   ", -1, 0},
};

class FirmNameScore : public testing::TestWithParam<ScoreCase> {};

TEST_P(FirmNameScore, PairsTheWords) {
  const ScoreCase& c = GetParam();
  firm_score_parts parts;
  parts.words = -1;
  EXPECT_EQ(firm_name_compare(c.record, c.request, &parts), c.score);
  EXPECT_EQ(parts.words, c.words);
  EXPECT_EQ(firm_name_score(c.record, c.request), c.score);
}

INSTANTIATE_TEST_SUITE_P(Names, FirmNameScore, testing::ValuesIn(kScores),
                         [](const auto& info) { return std::string(info.param.name); });

std::string words_of(int count, const char* word) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + word;
  return text;
}

bool inside(const firm_workspace& ws, const char* word) {
  return word >= ws.text && word + std::strlen(word) < ws.text + firm_workspace::kTextSize;
}

struct SplitCase {
  const char* name;
  std::string record;
  std::string request;
  int a_count;
  int b_count;
};

// A firm line may be far longer than the workspace: the words past 21 or
// past 256 bytes are left out, never written beyond it.
const SplitCase kSplits[] = {
    {"Plain", "  SMITH\tACCOUNTING  INC ", "SMITH ACCTG", 3, 2},
    {"TwentyOneWordsKept", words_of(25, "A"), words_of(30, "B"), 21, 21},
    {"RequestCutAtTheBuffer", "SMITH", words_of(100, "ABCDEFGHI"), 1, 21},
    {"ThousandByteRequest", "SMITH", std::string(1000, 'X'), 1, 0},
    {"RequestFillsWhatIsLeft", std::string(200, 'R'), words_of(20, "ABCDEFGHI"), 1, 5},
    {"RecordLongerThanTheBuffer", std::string(300, 'R'), "SMITH", 0, 1},
    {"Blank", "", " \n ", 0, 0},
};

class FirmSplitWords : public testing::TestWithParam<SplitCase> {};

TEST_P(FirmSplitWords, StaysInTheWorkspace) {
  const SplitCase& c = GetParam();
  firm_workspace ws;
  std::memset(&ws, 0x5a, sizeof ws);
  firm_split_words(c.record.c_str(), c.request.c_str(), &ws);
  EXPECT_EQ(ws.a_count, c.a_count);
  EXPECT_EQ(ws.b_count, c.b_count);
  for (int i = 0; i < ws.a_count; ++i) {
    ASSERT_TRUE(inside(ws, ws.a_words[i]));
    EXPECT_EQ(ws.a_score[i], 0);
  }
  for (int j = 0; j < ws.b_count; ++j) {
    ASSERT_TRUE(inside(ws, ws.b_words[j]));
    EXPECT_EQ(ws.b_mark[j], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, FirmSplitWords, testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

// Names past the workspace score from the words that fit, within 0 to 105.
TEST(FirmNameScoreBounds, LongNamesScoreInRange) {
  const std::string thousand(1000, 'X');
  const std::string many = words_of(100, "SMITH ACCOUNTING");
  const std::string names[] = {thousand, many, words_of(40, "BAR B Q"), "SMITH ACCOUNTING INC"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const int score = firm_name_score(a.c_str(), b.c_str());
      EXPECT_GE(score, 0);
      EXPECT_LE(score, 105);
    }
  }
  // One word longer than the workspace leaves the request without words.
  EXPECT_EQ(firm_name_score("SMITH ACCOUNTING INC", thousand.c_str()), 0);
}

}  // namespace

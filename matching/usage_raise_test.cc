// Raising the token usage after a kept candidate: which candidates raise
// it, to what value, and for which tokens.
#include "matching/usage_raise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "matching/score_marks.h"
#include "matching/thread_record.h"

namespace {

// The input 50 W 34TH ST: the directional at token 1, the name at 2, the
// suffix at 3; token 0 (the number) is never raised.
constexpr int kPredir = 1;
constexpr int kName = 2;
constexpr int kSuffix = 3;

struct raise_case {
  const char* name;
  char type;
  int rel;
  int name_score;
  std::initializer_list<int> bits;  // address bits of the scored candidate
  int word_match;
  const char* unmatched;  // a text of unmatched name words
  int name_value;         // usage value of the name token after
  int street_words;       // of the directional and suffix tokens after
};

const raise_case kCases[] = {
    {"ExactNameRaisesNameAndStreetWords", 'S', 100, 100, {}, 0, "", 10, 10},
    {"NameScoreSetsTheValue", 'S', 90, 90, {}, 0, "", 9, 9},
    {"RelBelow77RaisesNothing", 'S', 76, 100, {}, 0, "", 0, 0},
    {"NameScoreBelow77RaisesNothing", 'S', 90, 76, {}, 0, "", 0, 0},
    {"StopRaisesNothing", 'S', 100, 100, {50}, 0, "", 0, 0},
    {"SkippedWordsRaiseNothing", 'S', 100, 100, {}, 3, "", 0, 0},
    {"UnmatchedWordsRaiseNothing", 'S', 100, 100, {}, 0, "OLD", 0, 0},
    {"MisplacedNumberOfAStreet", 'S', 100, 100, {41}, 0, "", 0, 0},
    {"MisplacedNumberOfAHighrise", 'H', 100, 100, {41}, 0, "", 10, 10},
    // A changed element keeps the street words open to later searches.
    {"ChangedSuffixLowersBy3", 'S', 95, 100, {35}, 0, "", 7, 0},
    {"ChangedDirectionalLowersBy2", 'S', 95, 100, {34}, 0, "", 8, 0},
    {"MissingElementAndCityChange", 'S', 90, 100, {33, 30}, 0, "", 8, 0},
    {"EveryChangeAddsUp", 'S', 80, 100, {35, 34, 33, 30, 29}, 0, "", 2, 0},
    {"ShiftAloneLowersNothing", 'S', 98, 100, {23}, 0, "", 10, 0},
    {"ChangedNameLowersBy3", 'S', 90, 90, {35, 34}, 0, "", 6, 0},
};

class RaiseTokenUsage : public testing::TestWithParam<raise_case> {};

TEST_P(RaiseTokenUsage, OfTheCandidatesTokens) {
  const raise_case& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  for (auto& u : r.search.usage) u = usage_pair{};
  std::fill(std::begin(r.address_flags), std::end(r.address_flags), 0);
  for (int bit : c.bits) address_flag_set(r, bit);
  phy_candidate& pc = r.pool[0];
  pc = phy_candidate{};
  pc.a.record_type[0] = c.type;
  pc.name_score = static_cast<std::uint8_t>(c.name_score);
  pc.word_match = static_cast<std::uint8_t>(c.word_match);
  std::snprintf(pc.word_texts[1], sizeof pc.word_texts[1], "%s", c.unmatched);
  pc.first_name_token = pc.last_name_token = kName;
  usage_positions& p = r.search.positions;
  p = usage_positions{};
  p.predir = kPredir;
  p.suffix = kSuffix;

  raise_token_usage(r, 0, c.rel);
  EXPECT_EQ(r.search.usage[kName].value, c.name_value);
  EXPECT_EQ(r.search.usage[kPredir].value, c.street_words);
  EXPECT_EQ(r.search.usage[kSuffix].value, c.street_words);
  EXPECT_EQ(r.search.usage[0].value, 0);
}

INSTANTIATE_TEST_SUITE_P(Candidates, RaiseTokenUsage, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A value already higher stays; a directional matched in a later round
// (stored as -2 - token) is raised at its token.
TEST(RaiseTokenUsage, KeepsHigherValuesAndReadsLaterRounds) {
  thread_record& r = *current_record();
  reset_address(r);
  for (auto& u : r.search.usage) u = usage_pair{};
  std::fill(std::begin(r.address_flags), std::end(r.address_flags), 0);
  phy_candidate& pc = r.pool[0];
  pc = phy_candidate{};
  pc.a.record_type[0] = 'S';
  pc.name_score = 90;
  pc.first_name_token = pc.last_name_token = kName;
  r.search.positions = usage_positions{};
  r.search.positions.postdir = static_cast<std::int8_t>(-2 - 4);
  r.search.usage[kName].value = 12;
  raise_token_usage(r, 0, 95);
  EXPECT_EQ(r.search.usage[kName].value, 12);
  EXPECT_EQ(r.search.usage[4].value, 9);
}

}  // namespace

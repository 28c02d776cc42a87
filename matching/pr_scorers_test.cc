// The Puerto Rico rules of the delivery-line scorers on hand-set records:
// the urbanization a candidate carries (taken from the urbanization
// search's list, identified in the input, the data's only, none), an input
// urbanization text beside it, and the Spanish words of street names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/cass_log.h"
#include "matching/delivery_scorers.h"
#include "matching/match_testing.h"
#include "matching/score_marks.h"
#include "matching/thread_record.h"

namespace {

std::vector<int> set_bits_of(const std::uint8_t* bytes, int bits) {
  std::vector<int> set;
  for (int n = 0; n < bits; ++n) {
    if ((bytes[n / 8] & (1 << (n % 8))) != 0) set.push_back(n);
  }
  return set;
}

thread_record& fresh_pr_record() {
  thread_record& r = matchtest::cleared_record();
  r.common.puerto_rico = 1;
  r.search.positions = usage_positions{};
  return r;
}

struct ShadowCase {
  const char* name;
  bool puerto_rico;
  const char* urbanization;  // of the candidate
  const char* shadow;        // input urbanization text it carries
  int from_list;             // first counter
  int identified;            // fourth counter
  std::vector<int> penalties;
  std::vector<int> bonuses;
};

const ShadowCase kShadowCases[] = {
    {"FromTheList", true, "URB LAS GLADIOLAS", "", 1, 0, {}, {9}},
    {"FromTheListWithShadowIdentified", true, "URB LAS GLADIOLAS", "SECCION", 1, 1, {}, {9}},
    {"FromTheListWithShadowAlone", true, "URB LAS GLADIOLAS", "SECCION", 1, 0, {58}, {9}},
    {"ShadowBesideIdentifiedUrbanization", true, "URB SANTA RITA", "VILLA", 0, 1, {53}, {}},
    {"ShadowBesideTheDatasUrbanization", true, "URB SANTA RITA", "VILLA", 0, 0, {54}, {}},
    {"ShadowWithoutUrbanization", true, "", "VILLA", 0, 0, {33}, {}},
    {"NoUrbanizationAtAll", true, "", "", 0, 0, {}, {7}},
    {"TheDatasUrbanizationAlone", true, "URB SANTA RITA", "", 0, 0, {}, {}},
    {"ShadowOutsidePuertoRico", false, "", "VILLA", 0, 0, {33}, {}},
};

class ShadowUrbanization : public testing::TestWithParam<ShadowCase> {};

TEST_P(ShadowUrbanization, WeighsTheUrbanization) {
  const ShadowCase& c = GetParam();
  thread_record& r = fresh_pr_record();
  r.common.puerto_rico = c.puerto_rico ? 1 : 0;
  phy_candidate rec{};
  rec.a.record_type[0] = 'S';
  std::strcpy(rec.a.urbanization, c.urbanization);
  std::strcpy(rec.a.shadow, c.shadow);
  rec.counters[0] = static_cast<std::uint8_t>(c.from_list);
  rec.counters[3] = static_cast<std::uint8_t>(c.identified);
  shadow_urbanization(r, scored_candidate{rec.a, &rec, 0});
  const auto& log = r.common.cass_log;
  EXPECT_EQ(set_bits_of(log.penalties.bytes, kCassPenaltyBits), c.penalties);
  EXPECT_EQ(set_bits_of(log.bonuses.bytes, kCassBonusBits), c.bonuses);
}

INSTANTIATE_TEST_SUITE_P(Candidates, ShadowUrbanization, testing::ValuesIn(kShadowCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Input tokens: 0 the street prefix word (its Puerto Rico value), 1 a name
// word.
struct PrefixCase {
  const char* name;
  const char* input_prefix;  // value of the input's street prefix word
  const char* street;        // the candidate's street name
  const char* urbanization;
  const char* first_unmatched;  // leading name word the input lacks
  std::vector<int> penalties;
  int points;
};

const PrefixCase kPrefixCases[] = {
    {"NameBeginsWithThePrefix", "CALLE", "CALLE ROBLES", "", "", {}, 0},
    {"OtherPrefix", "CALLE", "AVE ROBLES", "", "", {31}, 5},
    {"PrefixBeginsTheUrbanization", "CALLE", "ROBLES", "CALLE LOS ROBLES", "", {}, 0},
    // A leading Spanish word of the name the input lacks costs nothing.
    {"UnmatchedLeadingPrefixWord", "", "CALLE ROBLES", "", "CALLE", {}, 0},
    {"UnmatchedLeadingWord", "", "BELLO ROBLES", "", "BELLO", {65}, 5},
};

class PrStreetPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(PrStreetPrefix, ChargesAPrefixTheNameLacks) {
  const PrefixCase& c = GetParam();
  thread_record& r = fresh_pr_record();
  r.analysis.token_count = 2;
  r.tokens[0] = input_token{};
  r.tokens[1] = input_token{};
  r.analysis.lists.street_word.count = 0;
  if (c.input_prefix[0] != '\0') {
    r.tokens[0].pr_flags = PR_STREET_PREFIX;
    std::strcpy(r.tokens[0].pr_value, c.input_prefix);
    r.analysis.lists.street_word.count = 1;
    r.analysis.lists.street_word.tokens[0] = 0;
  }
  phy_candidate rec{};
  rec.name_score = 100;
  std::strcpy(rec.a.street, c.street);
  std::strcpy(rec.a.urbanization, c.urbanization);
  std::strcpy(rec.word_texts[0], c.first_unmatched);
  name_token_score(r, rec.a, rec);
  const auto& log = r.common.cass_log;
  EXPECT_EQ(set_bits_of(log.penalties.bytes, kCassPenaltyBits), c.penalties);
  EXPECT_EQ(log.penalty_total, c.points);
}

INSTANTIATE_TEST_SUITE_P(Candidates, PrStreetPrefix, testing::ValuesIn(kPrefixCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

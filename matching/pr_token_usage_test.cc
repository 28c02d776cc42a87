// The token usage of Puerto Rico street candidates on the test universe:
// which urbanization the candidate takes (from the urbanization search's
// list, identified in the input, trailing its street, unknown to the
// data), the words around it (shadow, a word before it, a reversed
// reading) and the numbers written in parts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "matching/phy_pool.h"
#include "matching/strategy_testing.h"
#include "matching/thread_record.h"
#include "matching/token_usage.h"
#include "matching/universe_testing.h"
#include "matching/urbanization_candidates.h"

namespace {

constexpr int kPub28 = 1;     // PUB28_EXACT: built from the street reading
constexpr int kAnalysis = 15; // ANALYSIS: a key-search candidate

struct UsageCase {
  const char* name;
  const char* address;
  const char* street;  // the candidate's street; its name tokens found by text
  const char* urb;     // the data's urbanization of the candidate
  int method;
  // Expected afterwards:
  const char* primary;
  const char* urbanization;
  const char* shadow;
  int unused;
  int from_list;   // first counter: the urbanization taken from expurb
  int identified;  // fourth counter: an urbanization identified in the input
  int trailing_marker = 0;
};

const UsageCase kCases[] = {
    {"ListedUrbanizationOfTheCandidate", "5 CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", "CALLE 1",
     "URB LAS GLADIOLAS", kAnalysis, "5", "URB LAS GLADIOLAS", "", 0, 1, 0},
    {"ListedUrbanizationPub28", "5 CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", "CALLE 1", "URB LAS GLADIOLAS",
     kPub28, "5", "URB LAS GLADIOLAS", "", 0, 1, 0},
    // Another urbanization's street takes the input's words as identified.
    {"OtherUrbanizationIdentified", "5 CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", "CALLE 1", "URB SANTA RITA",
     kAnalysis, "5", "URB LAS GLADIOLAS", "", 0, 0, 1},
    {"UrbanizationLineOfItsOwn", "URB SANTA RITA::5 CALLE 1::SAN JUAN PR 00926", "CALLE 1", "URB SANTA RITA",
     kAnalysis, "5", "URB SANTA RITA", "", 0, 1, 0},
    // Words after the street that the data do not know: an urbanization
    // when they begin with an urbanization word, or are long enough.
    {"UnknownTrailingUrbanization", "5 CALLE 1 URB LOS ALAMOS::SAN JUAN PR 00926", "CALLE 1", "URB SANTA RITA",
     kAnalysis, "5", "URB LOS ALAMOS", "", 0, 0, 0},
    {"UnknownTrailingWordsLongEnough", "5 CALLE 1 ALAMEDA::SAN JUAN PR 00926", "CALLE 1", "URB SANTA RITA",
     kAnalysis, "5", "ALAMEDA", "", 0, 0, 0},
    {"TrailingWordTooShort", "5 CALLE 1 ALTA::SAN JUAN PR 00926", "CALLE 1", "URB SANTA RITA", kAnalysis, "5",
     "URB SANTA RITA", "", 1, 0, 0},
    // The words left after a listed urbanization on its line are its shadow.
    {"ShadowAfterTheUrbanization", "5 CALLE 1::URB LAS GLADIOLAS SECCION::SAN JUAN PR 00926", "CALLE 1",
     "URB LAS GLADIOLAS", kAnalysis, "5", "URB LAS GLADIOLAS", "SECCION", 0, 1, 0},
    // A listed urbanization on the street's line with a word after it is
    // read again as the street's trailing urbanization.
    {"ReversedUrbanization", "5 CALLE 1 URB LAS GLADIOLAS XQ::SAN JUAN PR 00926", "CALLE 1", "URB LAS GLADIOLAS",
     kAnalysis, "5", "URB LAS GLADIOLAS XQ", "", 0, 0, 0},
    // Numbers written in parts.
    {"LetterAfterTheNumber", "5 B CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", "CALLE 1", "URB LAS GLADIOLAS",
     kAnalysis, "5B", "URB LAS GLADIOLAS", "", 0, 1, 0},
    {"NumberPastAMarker", "5 # 2 CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", "CALLE 1", "URB LAS GLADIOLAS",
     kAnalysis, "5-2", "URB LAS GLADIOLAS", "", 0, 1, 0},
    // The marker is left for the last-ditch steps, which then read the
    // street line's urbanization in reverse, now identified in the input.
    {"MarkerEndingTheNumbersLine", "5 #::CALLE 1 URB LAS GLADIOLAS::SAN JUAN PR 00926", "CALLE 1",
     "URB LAS GLADIOLAS", kAnalysis, "5", "URB LAS GLADIOLAS", "", 0, 0, 1, 1},
};

class PrTokenUsage : public testing::TestWithParam<UsageCase> {
 protected:
  universe_test::universe_engine session_;
};

// The tokens of the street's words, in order, from the first token that
// holds its first word.
bool find_name_tokens(const thread_record& r, const char* street, phy_candidate& c) {
  const std::string name = street;
  for (int t = 0; t <= r.analysis.delivery_last; ++t) {
    std::string joined;
    for (int u = t; u <= r.analysis.delivery_last; ++u) {
      joined += (u > t ? " " : "") + std::string(r.tokens[u].text);
      if (joined == name) {
        c.first_name_token = static_cast<std::int8_t>(t);
        c.last_name_token = static_cast<std::int8_t>(u);
        return true;
      }
    }
  }
  return false;
}

TEST_P(PrTokenUsage, TakesTheUrbanizationAndNumbers) {
  const UsageCase& k = GetParam();
  const int urb_key = strategy_test::urbanization_key(k.urb);
  ASSERT_GT(urb_key, 0) << k.urb;
  phy_candidate got{};
  usage_positions positions{};
  const int ran = strategy_test::in_first_context(k.address, [&](thread_record& r) {
    if (GetPhyc(r, r.scope.zip_key, k.method, 0, 'S', 0, 0, "", "") != PHYC_DONE) return 0;
    phy_candidate& c = r.pool[r.pool_state.last];
    std::strcpy(c.a.street, k.street);
    EXPECT_TRUE(find_name_tokens(r, k.street, c));
    c.a.urb_key = static_cast<std::int16_t>(urb_key);
    if (urb_for_candidate(r, c) == 0) std::strcpy(c.a.urbanization, k.urb);
    token_usage(r);
    got = c;
    positions = r.search.positions;
    return 1;
  });
  ASSERT_EQ(ran, 1);
  EXPECT_STREQ(got.a.primary, k.primary);
  EXPECT_STREQ(got.a.urbanization, k.urbanization);
  EXPECT_STREQ(got.a.shadow, k.shadow);
  EXPECT_EQ(positions.unused_count, k.unused);
  EXPECT_EQ(got.counters[0], k.from_list);
  EXPECT_EQ(got.counters[3], k.identified);
  EXPECT_EQ(positions.trailing_marker, k.trailing_marker);
}

INSTANTIATE_TEST_SUITE_P(Addresses, PrTokenUsage, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

// The token usage of Puerto Rico street candidates on the test universe:
// which urbanization the candidate takes (from the urbanization search's
// list, identified in the input, trailing its street, unknown to the
// data), the words around it (shadow, a word before it, a reversed
// reading) and the numbers written in parts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

namespace {

// Words trailing the street that the urbanization search did not list,
// looked up by name in the candidate's ZIP: URB EL PRADO of 00927 has
// service 0 and ends in EL PRADO.
class TrailingUrbanization : public testing::Test {
 protected:
  // Runs `body` on a fresh CALLE ROBLES candidate of the address with the
  // urbanization search's readings cleared.
  void on_candidate(const std::function<void(thread_record&, phy_candidate&)>& body) {
    const int ran = strategy_test::in_first_context("12 CALLE ROBLES EL PRADO::SAN JUAN PR 00927", [&](thread_record& r) {
      r.urb.counts.expurb = 0;
      r.urb.counts.isourb = 0;
      if (GetPhyc(r, r.scope.zip_key, kAnalysis, 0, 'S', 0, 0, "", "") != PHYC_DONE) return 0;
      phy_candidate& c = r.pool[r.pool_state.last];
      c.a.zip_key = r.scope.zip_key;
      std::strcpy(c.a.street, "CALLE ROBLES");
      EXPECT_TRUE(find_name_tokens(r, c.a.street, c));
      body(r, c);
      return 1;
    });
    ASSERT_EQ(ran, 1);
  }
  universe_test::universe_engine session_;
};

TEST_F(TrailingUrbanization, FoundInTheDataOnceThenListed) {
  on_candidate([](thread_record& r, phy_candidate& c) {
    const int first = c.last_name_token + 1;
    ASSERT_EQ(find_trailing_urbanization(r, c, first), 1);
    EXPECT_STREQ(c.a.urbanization, "EL PRADO");
    EXPECT_EQ(c.counters[3], 1);
    ASSERT_EQ(r.urb.counts.trlurb, 1);
    const urb_match& entry = r.urb.trlurb[0];
    EXPECT_EQ(entry.first, first);
    EXPECT_EQ(entry.last, first + 1);
    EXPECT_EQ(entry.service, 0);
    EXPECT_EQ(entry.score, 100);
    EXPECT_EQ(r.urb.counts.identified_first, first);
    // The next candidate finds the range in the list, without a lookup.
    c.counters[3] = 0;
    c.a.urbanization[0] = '\0';
    r.search.positions = usage_positions{};
    ASSERT_EQ(trlurb_match(r, c, first, first + 1), 1);
    EXPECT_STREQ(c.a.urbanization, "EL PRADO");
    EXPECT_EQ(c.counters[3], 1);
    EXPECT_EQ(r.urb.counts.trlurb, 1);
  });
}

TEST_F(TrailingUrbanization, FullListLogsAndGoesOn) {
  on_candidate([](thread_record& r, phy_candidate& c) {
    // One place left: the entry fills the list, which is logged. The
    // entries are emptied first, so that none the searches before this
    // candidate kept already holds the range.
    for (urb_match& m : r.urb.trlurb) m = urb_match{};
    r.urb.counts.trlurb = URB_LIST_SIZE - 1;
    const int first = c.last_name_token + 1;
    EXPECT_EQ(trlurb_match(r, c, first, first + 1), 1);
    EXPECT_EQ(r.urb.counts.trlurb, URB_LIST_SIZE);
    EXPECT_STREQ(r.urb.trlurb[URB_LIST_SIZE - 1].name, "EL PRADO");
    // A full list takes no entry; the urbanization is still the candidate's.
    r.urb.trlurb[URB_LIST_SIZE - 1] = urb_match{};
    c.a.urbanization[0] = '\0';
    EXPECT_EQ(trlurb_match(r, c, first, first + 1), 1);
    EXPECT_EQ(r.urb.counts.trlurb, URB_LIST_SIZE);
    EXPECT_STREQ(c.a.urbanization, "EL PRADO");
    r.urb.counts.trlurb = 0;
  });
  EXPECT_NE(session_.log().find("FATAL trlurb[] overflow"), std::string::npos) << session_.log();
}

}  // namespace

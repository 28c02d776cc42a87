// The Puerto Rico scrap searches on the test universe: the words outside
// the parsed street name looked up as streets of their own, and the runs of
// name words after CALLE.
#include "matching/street_scraps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "matching/strategy_testing.h"
#include "matching/thread_record.h"
#include "matching/universe_testing.h"

namespace {

// The street candidates made from pool record `from` on, as "NAME:method".
std::vector<std::string> streets_made(const thread_record& r, int from) {
  std::vector<std::string> made;
  for (int p = from; p < r.pool_state.used; ++p) {
    const phy_candidate& c = r.pool[p];
    if (c.a.record_type[0] == 'S') made.push_back(std::string(c.a.street) + ":" + std::to_string(c.match_method));
  }
  return made;
}

struct ScrapCase {
  const char* name;
  const char* address;
  std::vector<std::string> made;
};

class StreetScraps : public testing::TestWithParam<ScrapCase> {};

TEST_P(StreetScraps, FindsTheStreetsTheWordsName) {
  const ScrapCase& c = GetParam();
  const universe_test::universe_engine session;
  std::vector<std::string> made;
  (void)strategy_test::in_first_context(c.address, [&](thread_record& r) {
    const int from = r.pool_state.used;
    const int kept = street_scraps(r);
    made = streets_made(r, from);
    return kept;
  });
  EXPECT_EQ(made, c.made) << session.log();
}

const ScrapCase kScrapCases[] = {
    // MC is a word of two letters: read run together with KINLEY, the
    // street CALLE MCKINLEY, which neither word spells alone.
    {"JoinedForm", "CASA 7 MC KINLEY::SAN JUAN PR 00927", {"CALLE MCKINLEY:17"}},
    // The street line is 1000 LOMA; PONCE follows the prefix AVE, and
    // AVE PONCE is no street: the search goes on with the remaining words.
    {"PrefixBeforeWithRemainingWords", "1000 LOMA::AVE PONCE DE LEON::SAN JUAN PR 00927", {"AVE PONCE DE LEON:18"}},
    // The parsed name ROBLES itself, after the prefix the input left out.
    {"CalleBeforeTheRun", "12 ROBLES::SAN JUAN PR 00927", {"CALLE ROBLES:20"}},
    // Only words that are no street: nothing.
    {"NoStreet", "1000 LOMA::SAN JUAN PR 00927", {}},
};

INSTANTIATE_TEST_SUITE_P(Addresses, StreetScraps, testing::ValuesIn(kScrapCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A street found before for the address is not made again.
TEST(StreetScrapsFound, LeavesOutTheStreetsFoundBefore) {
  const universe_test::universe_engine session;
  std::vector<std::string> again;
  std::vector<std::string> first;
  (void)strategy_test::in_first_context("12 ROBLES::SAN JUAN PR 00927", [&](thread_record& r) {
    constexpr int kRobles = 1;
    int from = r.pool_state.used;
    (void)street_search(r, SCRAP_METHOD_CALLE, "CALLE", kRobles, kRobles);
    first = streets_made(r, from);
    from = r.pool_state.used;
    const int kept = street_search(r, SCRAP_METHOD_CALLE, "CALLE", kRobles, kRobles);
    again = streets_made(r, from);
    return kept;
  });
  EXPECT_EQ(first, std::vector<std::string>{"CALLE ROBLES:20"}) << session.log();
  EXPECT_TRUE(again.empty()) << session.log();
}

// A failed lookup is logged by the search that made it and marks the
// address's data failure; nothing is made.
TEST(StreetScrapsFailure, LogsTheFailedLookup) {
  const universe_test::universe_engine session;
  std::vector<std::string> made;
  int failure = 0;
  (void)strategy_test::in_first_context("1000 LOMA::AVE PONCE DE LEON::SAN JUAN PR 00927", [&](thread_record& r) {
    const int state = r.scope.state_key;
    r.scope.state_key = -1;
    street_scrap scrap;
    scrap.first = 3;  // PONCE
    scrap.last = scrap.limit = 5;
    scrap.prefix = "AVE";
    std::snprintf(scrap.text, sizeof scrap.text, "PONCE DE LEON");
    const int from = r.pool_state.used;
    const int kept = scraps_street_search(r, SCRAP_METHOD_PRECEDING, scrap, false);
    made = streets_made(r, from);
    failure = r.data_failure;
    r.scope.state_key = state;
    return kept;
  });
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(failure, 1);
  EXPECT_NE(session.log().find("scraps_street_search()"), std::string::npos) << session.log();
  EXPECT_NE(session.log().find("StrScrap()"), std::string::npos) << session.log();
}

}  // namespace

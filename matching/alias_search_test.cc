// The alias search on a private universe: its stages, the two alias lists
// with their bounds, and the groups of entries searched once each.
#include "matching/alias_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/street_searches.h"
#include "matching/strategy_testing.h"
#include "matching/thread_record.h"

namespace {

using strategy_test::street;

u_alias alias_of(const std::string& street_id, const std::string& predir, const std::string& name,
                 const std::string& low = "", const std::string& high = "", const std::string& parity = "") {
  return u_alias{street_id, u_street_name{predir, name, "ST", ""}, 'A', low, high, parity};
}

// Base streets BASE AA, BASE AB, ...; the first 32 have the alias FULL ST,
// all 33 the alias MANY ST and the ranged alias RANGED ST (1-99).
universe alias_universe() {
  universe u = amsii_test::small_universe();
  std::vector<u_street>& streets = u.states[0].streets;
  std::vector<u_alias>& aliases = u.states[0].aliases;
  for (int i = 0; i <= ALIAS_LIST_SIZE; ++i) {
    const std::string id = "base" + std::to_string(i);
    streets.push_back(street(id, "", std::string("BASE A") + static_cast<char>('A' + i % 26) +
                                         static_cast<char>('A' + i / 26), "ST"));
    if (i < ALIAS_LIST_SIZE) aliases.push_back(alias_of(id, "", "FULL"));
    aliases.push_back(alias_of(id, "", "MANY"));
    aliases.push_back(alias_of(id, "", "RANGED", "1", "99", "B"));
  }
  streets.push_back(street("elm-n", "N", "ELM", "ST"));
  streets.push_back(street("elm-s", "S", "ELM", "ST"));
  aliases.push_back(alias_of("elm-n", "", "OAK"));
  aliases.push_back(alias_of("elm-s", "", "OAK"));
  streets.push_back(street("king", "", "KING JR", "ST"));
  aliases.push_back(alias_of("king", "", "MLK", "1", "99", "O"));
  streets.push_back(street("willow", "", "WILLOW", "ST"));
  aliases.push_back(alias_of("willow", "", "NORTH ASH"));
  return u;
}

struct AliasCase {
  const char* name;
  const char* address;
  int stage;
  int candidates;  // of method ALIAS_EXACT
  int found;       // the found flag
  int alias_stage;
  const char* logged;  // null: no FATAL line
};

const AliasCase kAliasCases[] = {
    {"ThirtyTwoGenericAliasesAreSearched", "10 FULL ST", 0, ALIAS_LIST_SIZE, 0, 0, nullptr},
    {"ThirtyThirdGenericAliasStopsTheStep", "10 MANY ST", 0, 0, 0, 0, "FATAL generic_alias[] overflow"},
    {"ThirtyThirdRangedAliasStopsTheStep", "10 RANGED ST", 0, 0, 1, 1, "FATAL rngd_alias[] overflow"},
    {"RangedAliasHoldingTheNumber", "15 MLK ST", 0, 1, 1, 1, nullptr},
    // Any range decides the address on its aliases, even one without it.
    {"RangedAliasNotHoldingTheNumber", "16 MLK ST", 0, 0, 1, 1, nullptr},
    // N ELM ST and S ELM ST differ in the pre-directional alone: one
    // search, which finds both.
    {"EntriesOfOneStreetSearchedOnce", "10 OAK ST", 0, 2, 0, 0, nullptr},
    {"StageOneDropsThePredir", "10 N OAK ST", 1, 2, 0, 0, nullptr},
    {"StageOneSkippedWithoutPredir", "10 OAK ST", 1, 0, 0, 0, nullptr},
    {"StageTwoDropsTheSuffix", "10 N OAK ST", 2, 0, 0, 0, nullptr},
    {"StageThreeRecordsItsRangedAlias", "15 MLK ST N", 3, 1, 1, 4, nullptr},
    {"NoAliasRetriesTheAlternateReading", "10 NORTH ASH ST", 0, 1, 0, 0, nullptr},
};

class AliasSearch : public testing::TestWithParam<AliasCase> {};

TEST_P(AliasSearch, SearchesTheBaseStreets) {
  const AliasCase& c = GetParam();
  const strategy_test::private_universe db(alias_universe());
  const std::string address = std::string(c.address) + "::NEW YORK NY 10001";
  int candidates = -1;
  const int result = strategy_test::in_first_context(address.c_str(), [&](thread_record& r) {
    r.search.street.found = 0;
    r.search.street.alias_stage = 0;
    const int before = r.pool_state.used;
    const int kept = alias_search(r, c.stage);
    candidates = 0;
    for (int p = before; p < r.pool_state.used; ++p) {
      if (r.pool[p].match_method == STREET_METHOD_ALIAS_EXACT) ++candidates;
    }
    EXPECT_EQ(r.search.street.found, c.found);
    EXPECT_EQ(r.search.street.alias_stage, c.alias_stage);
    EXPECT_STREQ(r.parse.chosen_street.name, r.parse.chosen_saved.name) << "the single reading is back";
    return kept;
  });
  EXPECT_EQ(result, 0) << "no ZIP+4 data: no candidate with a route";
  EXPECT_EQ(candidates, c.candidates) << db.log();
  const std::string log = db.log();
  if (c.logged == nullptr) {
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
  } else {
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, AliasSearch, testing::ValuesIn(kAliasCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

// The highrise step on the test universe: the building EMPIRE STATE BLDG at
// 350 W 34TH ST of 10001 (its default, a suite range and floor ranges,
// testdata/universe/README.md), the probe of a number for buildings, and
// the alternate building of 20 W 34TH ST.
#include "matching/highrise_step.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "matching/highrise_candidates.h"
#include "matching/match_cases_testing.h"
#include "matching/match_report.h"
#include "matching/match_testing.h"
#include "matching/universe_testing.h"

namespace {

constexpr int kNY = 0;  // state key of NY in the test universe

using universe_test::universe_engine;

struct HighriseCase {
  const char* name;
  const char* address;
  const char* type;
  const char* zip4;
  const char* dpv;      // the DPV byte
  const char* notes;    // of the chosen candidate
  const char* flag;     // a CASS flag it must have; empty: none asked
  const char* penalty;  // "n:points" it must have; empty: none asked
  const char* bonus;    // "n:points" it must have; empty: none asked
  const char* no_penalty;
};

const HighriseCase kHighriseCases[] = {
    {"SuiteInRangeWithItsDesignator", "350 W 34TH ST STE 4500::NEW YORK NY 10001", "H", "1202", "0 N", "*", "", "",
     "10:5", "59:5"},
    {"SuiteThatIsADpvPoint", "350 W 34TH ST STE 4510::NEW YORK NY 10001", "H", "1212", "3 Y", "*", "", "", "10:5",
     ""},
    {"SuiteWhereOnlyTheBuildingIsADpvPoint", "350 W 34TH ST STE 4511::NEW YORK NY 10001", "H", "1213", "2 S", "*", "",
     "", "10:5", ""},
    {"FloorOfALetteredRange", "350 W 34TH ST FL 55A::NEW YORK NY 10001", "H", "1355", "0 N", "*", "", "", "10:5", ""},
    {"BuildingDefaultWithoutSecondary", "350 W 34TH ST::NEW YORK NY 10001", "H", "1201", "1 D", "=D", "7", "9:5", "",
     ""},
    // The suite found under another designator than the input's.
    {"OtherDesignatorConflicts", "350 W 34TH ST APT 4500::NEW YORK NY 10001", "H", "1202", "0 N", "", "", "59:5", "",
     ""},
    // No building at the number: the street itself.
    {"StreetWithoutBuilding", "50 W 34TH ST::NEW YORK NY 10001", "S", "1001", "3 Y", "*", "", "", "", ""},
};

class HighriseMatch : public testing::TestWithParam<HighriseCase> {};

TEST_P(HighriseMatch, ChosenCandidate) {
  const HighriseCase& c = GetParam();
  const universe_engine session;
  const std::string report = match_report(matchtest::match(c.address), true);
  std::map<std::string, std::string> f = match_cases::fields_of(report);
  EXPECT_EQ(f["OBSERVATION"], "29 MATCHED") << report << session.log();
  EXPECT_EQ(f["TYPE"], c.type) << report;
  EXPECT_EQ(f["ZIP4"], c.zip4) << report;
  EXPECT_EQ(f["DPV"], c.dpv) << report;
  EXPECT_EQ(f["NOTES"], c.notes) << report;
  if (c.flag[0] != '\0') {
    EXPECT_TRUE(match_cases::flag_listed(f["FLAGS"], c.flag)) << report;
  }
  if (c.penalty[0] != '\0') {
    EXPECT_TRUE(match_cases::flag_listed(f["PENALTIES"], c.penalty)) << report;
  }
  if (c.bonus[0] != '\0') {
    EXPECT_TRUE(match_cases::flag_listed(f["BONUSES"], c.bonus)) << report;
  }
  if (c.no_penalty[0] != '\0') {
    EXPECT_FALSE(match_cases::flag_listed(f["PENALTIES"], c.no_penalty)) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Addresses, HighriseMatch, testing::ValuesIn(kHighriseCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The pool index of the street candidate W 34TH ST with primary number
// `primary` of the address just matched; -1 when there is none.
int street_candidate(const thread_record& r, const char* primary) {
  for (int p = 0; p < r.pool_state.used; ++p) {
    const candidate_address& a = r.pool[p].a;
    if (a.record_type[0] == 'S' && std::strcmp(a.street, "34TH") == 0 && std::strcmp(a.primary, primary) == 0) {
      return p;
    }
  }
  return -1;
}

struct ProbeCase {
  const char* name;
  const char* primary;
  const char* secondary;
  int building;
  int firm;
};

// 350 W 34TH ST holds a building and firms; 151 firms only.
const ProbeCase kProbeCases[] = {
    {"BuildingNumber", "350", "", 1, 1},
    {"BuildingNumberWithALetter", "350", "B", 1, 1},
    {"FirmNumber", "151", "", 0, 1},
    {"StreetRangeNumber", "12", "B", 0, 0},
};

class HighriseProbe : public testing::TestWithParam<ProbeCase> {};

// The probe asks the street's block and leaves the candidate as it was.
TEST_P(HighriseProbe, ReportsBuildingsAtTheNumber) {
  const ProbeCase& c = GetParam();
  const universe_engine session;
  thread_record& r = matchtest::match("12B W 34TH ST::NEW YORK NY 10001");
  r.scope.state_key = kNY;
  const int p = street_candidate(r, "12B");
  ASSERT_GE(p, 0) << session.log();
  const phy_candidate before = r.pool[p];
  int firm = -1;
  int building = -1;
  EXPECT_EQ(hgr_probe(r, p, c.primary, c.secondary, &firm, &building), c.building | c.firm);
  EXPECT_EQ(building, c.building);
  EXPECT_EQ(firm, c.firm);
  EXPECT_STREQ(r.pool[p].a.primary, before.a.primary);
  EXPECT_STREQ(r.pool[p].a.z4_notes, before.a.z4_notes);
  EXPECT_STREQ(r.pool[p].a.zip4, before.a.zip4);
}

INSTANTIATE_TEST_SUITE_P(Numbers, HighriseProbe, testing::ValuesIn(kProbeCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct AltCase {
  const char* name;
  const char* secondary;  // the candidate's secondary number (its primary moved there)
  bool primary_as_secondary;
  const char* notes;  // of the alternate building's record; null: none made
};

const AltCase kAltCases[] = {
    {"PrimaryTakenAsSecondary", "20", true, "<ALT-HGR><PNO<->SNO>"},
    {"SameNumberWithoutTheMove", "20", false, "<ALT-HGR>"},
    {"NumberWithoutAlternate", "22", true, nullptr},
    {"NoSecondaryMatchesOnlyRowsWithout", "", false, nullptr},
    // Quoted and escaped: the text finds no row instead of every row.
    {"QuoteInTheNumber", "20' OR '1'='1", true, nullptr},
};

class AlternateBuilding : public testing::TestWithParam<AltCase> {};

TEST_P(AlternateBuilding, CloneTakesTheBuildingStreetAndNumber) {
  const AltCase& c = GetParam();
  const universe_engine session;
  thread_record& r = matchtest::match("20 W 34TH ST::NEW YORK NY 10001");
  r.scope.state_key = kNY;
  const int p = street_candidate(r, "20");
  ASSERT_GE(p, 0) << session.log();
  std::snprintf(r.pool[p].a.secondary, sizeof r.pool[p].a.secondary, "%s", c.secondary);
  r.pool[p].a.primary[0] = '\0';
  const int used = r.pool_state.used;
  // The building default of 350 5TH AVE is kept whenever the building is reached.
  EXPECT_EQ(SQLAltAnalysis(r, p, r.pool[p].a.zip_key, c.primary_as_secondary), c.notes != nullptr ? 1 : 0);
  if (c.notes == nullptr) {
    EXPECT_EQ(r.pool_state.used, used);
    return;
  }
  ASSERT_GT(r.pool_state.used, used) << session.log();
  const phy_candidate& alt = r.pool[used];
  EXPECT_STREQ(alt.a.street, "5TH");
  EXPECT_STREQ(alt.a.suffix, "AVE");
  EXPECT_STREQ(alt.a.predir, "");
  EXPECT_STREQ(alt.a.primary, "350");
  EXPECT_STREQ(alt.a.secondary, "");
  EXPECT_NE(alt.a.street_key, r.pool[p].a.street_key);
  EXPECT_GT(alt.street_block, 0);
  EXPECT_STREQ(alt.a.z4_notes, c.notes);
  EXPECT_EQ(alt.base_index, p);
}

INSTANTIATE_TEST_SUITE_P(Secondaries, AlternateBuilding, testing::ValuesIn(kAltCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

// The route search: route keys and statements, and what a route without
// rows does to the address (test universe: RR 5, RR 9 and HC 2 of 12601;
// RR 9 of 12699 moved to 12601).
#include "matching/rural_search.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/delivery_forms.h"
#include "matching/match_testing.h"
#include "matching/universe_testing.h"
#include "refdata/lookup_sql.h"

namespace {

struct key_case {
  const char* name;
  int kind;
  int number;
  const char* sql;
};
// A rural route's key carries bit 15; a highway contract's is its number.
constexpr key_case kKeys[] = {
    {"RuralRoute3", ROUTE_RURAL, 3, "SELECT rng,apz FROM rhc_0 WHERE rnm=32771 AND apz=7"},
    {"HighwayContract3", ROUTE_HIGHWAY_CONTRACT, 3, "SELECT rng,apz FROM rhc_0 WHERE rnm=3 AND apz=7"},
    {"RuralRoute999", ROUTE_RURAL, 999, "SELECT rng,apz FROM rhc_0 WHERE rnm=33767 AND apz=7"},
};

class RuralKey : public testing::TestWithParam<key_case> {};

TEST_P(RuralKey, SelectsTheRoute) {
  const key_case& c = GetParam();
  sql_statement s;
  rural_zip_statement(s, 0, rural_route_key(c.kind, c.number), 7);
  EXPECT_STREQ(s.text(), c.sql);
}

INSTANTIATE_TEST_SUITE_P(Routes, RuralKey, testing::ValuesIn(kKeys),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RuralStatement, CityRoundOverTheCityZips) {
  sql_statement zips;
  rural_city_zips_statement(zips, 0, 3, "");
  EXPECT_STREQ(zips.text(), "SELECT apz FROM zp5_0 WHERE apc=3");
  sql_statement rows;
  rural_statement(rows, 0, 32773, "7,9");
  EXPECT_STREQ(rows.text(), "SELECT rng,apz FROM rhc_0 WHERE (rnm=32773) AND apz IN (7,9)");
  EXPECT_EQ(rows.finish("test"), kSqlReady);
}

// A city without ZIPs once ran "apz IN ()": an empty list runs nothing.
TEST(RuralStatement, EmptyZipListRunsNothing) {
  sql_statement s;
  rural_statement(s, 0, 32773, "");
  EXPECT_EQ(s.finish("test"), kSqlNothing);
}

struct outcome_case {
  const char* name;
  const char* address;
  int observation;
  int chosen;
};
constexpr outcome_case kOutcomes[] = {
    {"RouteFound", "RR 5 BOX 12::POUGHKEEPSIE NY 12601", OBS_MATCHED, 1},
    {"NoSuchRoute", "RR 7 BOX 1::POUGHKEEPSIE NY 12601", OBS_RHC_NSR, CHOSEN_STOPPED},
    {"HighwayContract", "HC 2 BOX 40::POUGHKEEPSIE NY 12601", OBS_MATCHED, 1},
    // 12699 is known to the ZIP-move table alone: only the move finds RR 9.
    {"RouteZipMove", "RR 9 BOX 5::12699", OBS_MATCHED, 1},
};

class RuralOutcome : public testing::TestWithParam<outcome_case> {
 protected:
  universe_test::universe_engine session_;
};

TEST_P(RuralOutcome, SetsObservationAndChosen) {
  const thread_record& r = matchtest::match(GetParam().address);
  EXPECT_EQ(r.words.observation, GetParam().observation) << session_.log();
  EXPECT_EQ(r.words.chosen, GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(Universe, RuralOutcome, testing::ValuesIn(kOutcomes),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

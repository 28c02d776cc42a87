// The general delivery search: its statements and the candidate a ZIP
// that serves general delivery makes (test universe: 06390 FISHERS
// ISLAND, route 1; 78701 AUSTIN, route 99).
#include "matching/gendel_search.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/match_testing.h"
#include "matching/universe_testing.h"
#include "refdata/lookup_sql.h"

namespace {

struct statement_case {
  const char* name;
  int zip_key;
  int city_key;
  const char* city_list;
  const char* sql;
};
// ByZip also passes city key 3, which must not appear in its statement: a ZIP key wins over a city
// key. The other rows switch the earlier choices off with -1.
constexpr statement_case kStatements[] = {
    {"ByZip", 8, 3, "", "SELECT apz,grt FROM zp5_0 WHERE apz=8 AND svc & 16"},
    {"ByCity", -1, 3, "", "SELECT apz,grt FROM zp5_0 WHERE apc=3 AND svc & 16"},
    {"ByCityKeyList", -1, -1, "3,4", "SELECT apz,grt FROM zp5_0 WHERE apc IN (3,4) AND svc & 16"},
};

class GendelStatement : public testing::TestWithParam<statement_case> {};

TEST_P(GendelStatement, SelectsTheGeneralDeliveryZips) {
  const statement_case& c = GetParam();
  sql_statement s;
  gendel_statement(s, 0, c.zip_key, c.city_key, c.city_list);
  EXPECT_STREQ(s.text(), c.sql);
}

// gtest needs these names unique within the suite and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rounds, GendelStatement, testing::ValuesIn(kStatements),
                         [](const auto& i) { return std::string(i.param.name); });

struct candidate_case {
  const char* name;
  const char* address;
  const char* delivery_point;  // "99" and its check digit
  const char* route;
};
// The check digit brings the digit sum of ZIP, add-on and delivery point to a multiple of 10. For
// 06390 that is 18 + 36 + 18 = 72, so 8 follows; for 78701 it is 23 + 36 + 18 = 77, so 3.
constexpr candidate_case kCandidates[] = {
    {"FishersIsland", "GENERAL DELIVERY::FISHERS ISLAND NY 06390", "998", "G001"},
    {"Austin", "GENERAL DELIVERY::AUSTIN TX 78701", "993", "G099"},
};

class GendelCandidate : public testing::TestWithParam<candidate_case> {
 protected:
  // As a fixture member it is built before the test body and outlives it, so its log can still be
  // printed when an expectation fails.
  universe_test::universe_engine session_;
};

TEST_P(GendelCandidate, CarriesTheGeneralDeliveryAddon) {
  const candidate_case& c = GetParam();
  const thread_record& r = matchtest::match(c.address);
  // Must stop the test, not just fail it: the next line reads the first list entry.
  ASSERT_GE(r.candidates.counters.count, 1) << session_.log();
  const match_candidate& m = *r.candidates.list[0];
  EXPECT_EQ(m.type_notes[0], 'G');
  EXPECT_STREQ(m.zip4, "9999");
  EXPECT_STREQ(m.delivery_point, c.delivery_point);
  EXPECT_STREQ(m.carrier_route, c.route);
  EXPECT_EQ(m.dpv_result, 3);
}

INSTANTIATE_TEST_SUITE_P(Universe, GendelCandidate, testing::ValuesIn(kCandidates),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

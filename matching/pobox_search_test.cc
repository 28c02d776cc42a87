// The PO box search: its statements, the unused-token limit before any
// query, and the resolution of a PO box address (test universe: boxes of
// 10008 NEW YORK and 14201 BUFFALO).
#include "matching/pobox_search.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/delivery_parse.h"
#include "matching/match_testing.h"
#include "matching/universe_testing.h"
#include "refdata/lookup_sql.h"

namespace {

struct statement_case {
  const char* name;
  bool by_zip;
  int zip_key;
  int city_key;
  const char* city_list;
  const char* sql;
};
// The city round leaves out the ZIP the ZIP round searched.
constexpr statement_case kStatements[] = {
    {"ByZip", true, 8, 3, "", "SELECT rng,apz FROM zp5_0 WHERE apz=8 AND svc & 1"},
    {"CityWithoutTheZip", false, 8, 3, "", "SELECT rng,apz FROM zp5_0 WHERE apc=3 AND svc & 1 AND apz!=8"},
    {"CityWithoutZipKey", false, -1, 3, "", "SELECT rng,apz FROM zp5_0 WHERE apc=3 AND svc & 1"},
    {"CityKeyList", false, -1, -1, "3,4", "SELECT rng,apz FROM zp5_0 WHERE apc IN (3,4) AND svc & 1"},
};

class PoboxStatement : public testing::TestWithParam<statement_case> {};

TEST_P(PoboxStatement, SelectsTheBoxZips) {
  const statement_case& c = GetParam();
  sql_statement s;
  pobox_statement(s, 0, c.by_zip, c.zip_key, c.city_key, c.city_list);
  EXPECT_STREQ(s.text(), c.sql);
}

INSTANTIATE_TEST_SUITE_P(Rounds, PoboxStatement, testing::ValuesIn(kStatements),
                         [](const auto& i) { return std::string(i.param.name); });

bool has_pobox_candidate(const thread_record& r) {
  for (int i = 0; i < r.candidates.counters.count; ++i) {
    if (r.candidates.items[i].type_notes[0] == TYPE_POBOX) return true;
  }
  return false;
}

struct points_case {
  const char* name;
  const char* address;
  bool searched;
};
// An unused name word costs 10 points: one is searched, two are not. The
// fraction after a box number is the box's, not an unused number of 16.
constexpr points_case kPoints[] = {
    {"TenPoints", "PO BOX 77 ZEPHYR::NEW YORK NY 10008", true},
    {"TwentyPoints", "PO BOX 77 ZEPHYR QUIXOTE::NEW YORK NY 10008", false},
    {"FractionOfTheBox", "PO BOX 12 1/2::NEW YORK NY 10008", true},
};

class PoboxPoints : public testing::TestWithParam<points_case> {
 protected:
  universe_test::universe_engine session_;
};

TEST_P(PoboxPoints, MoreThanTenMakeNoQuery) {
  const thread_record& r = matchtest::match(GetParam().address);
  EXPECT_EQ(has_pobox_candidate(r), GetParam().searched) << session_.log();
}

INSTANTIATE_TEST_SUITE_P(Universe, PoboxPoints, testing::ValuesIn(kPoints),
                         [](const auto& i) { return std::string(i.param.name); });

struct resolved_case {
  const char* name;
  const char* address;
  const char* zip4;
};
// A box search that settles the address resolves it first: it once ended
// with OBSERVATION 255 and nothing chosen.
constexpr resolved_case kResolved[] = {
    {"NewYork", "PO BOX 77::NEW YORK NY 10008", "0077"},
    {"Buffalo", "PO BOX 77::BUFFALO NY 14201", "0077"},
    {"GeneralDelivery", "GENERAL DELIVERY::FISHERS ISLAND NY 06390", "9999"},
};

class RecordSearchResolved : public testing::TestWithParam<resolved_case> {
 protected:
  universe_test::universe_engine session_;
};

TEST_P(RecordSearchResolved, EndsMatched) {
  const thread_record& r = matchtest::match(GetParam().address);
  EXPECT_EQ(r.words.observation, OBS_MATCHED) << session_.log();
  ASSERT_EQ(r.words.chosen, 1);
  EXPECT_STREQ(r.candidates.list[0]->zip4, GetParam().zip4);
}

INSTANTIATE_TEST_SUITE_P(Universe, RecordSearchResolved, testing::ValuesIn(kResolved),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

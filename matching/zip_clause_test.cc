// The ZIP selection of a context, on the test universe.
#include "matching/zip_clause.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/lastline_testing.h"
#include "matching/search_fno.h"
#include "matching/street_search_driver.h"
#include "matching/thread_record.h"
#include "refdata/lookup_sql.h"

namespace {

int street_searches = 0;
// The comma expression counts the call, then yields 0 however often it has run.
int count_search(thread_record &, int) { return ++street_searches, 0; }

struct clause_case {
  const char* name;
  int kind;
  int city_key;     // -1: the city-key list
  const char* keys; // city-key list (kind 2) or ZIP-key list (kind 3)
  // Expected return of zip_clause. The test body also requires an empty selection, so a row with
  // true here would fail.
  bool has_zips;
};

const clause_case kCases[] = {
    {"CityKeyWithoutZips", lookup_scope::kCityKeys, 999999, "", false},
    {"CityKeyListWithoutZips", lookup_scope::kCityKeys, -1, "999998,999999",
     false},
    {"EmptyCityKeyList", lookup_scope::kCityKeys, -1, "", false},
    {"EmptyZipKeyList", lookup_scope::kZipKeys, 0, "", false},
    {"OneZipWithoutKey", lookup_scope::kOneZip, 0, "", false},
};

class ZipClause : public testing::TestWithParam<clause_case> {};

// A context whose list holds no ZIP selects none, and its search runs no
// street query.
TEST_P(ZipClause, EmptyListRunsNoStreetQuery) {
  const clause_case& c = GetParam();
  lastline_test::engine_session session;
  thread_record& r = matchtest::match("50 W 34TH ST::NEW YORK NY 10001");
  // This copy must precede the field overrides below, or it would undo them.
  r.work_cz = r.city_cz;
  r.work_cz.kind = c.kind;
  r.work_cz.city_key = c.city_key;
  // Leaves the one-ZIP row without a key to select; the kinds that read a list do not select by
  // this field.
  r.work_cz.zip_key = -1;
  // Both lists receive the keys, since the kind decides which one zip_clause reads.
  copy_text(r.search.context.city_key_list,
            sizeof r.search.context.city_key_list, c.keys);
  copy_text(r.work_cz.npc_zip_key_list, sizeof r.work_cz.npc_zip_key_list,
            c.keys);
  EXPECT_EQ(zip_clause(r), c.has_zips);
  EXPECT_TRUE(r.scope.zips.empty());
  // All parameter rows share the counter, so each starts it again from 0.
  street_searches = 0;
  install_street_search(&count_search);
  EXPECT_EQ(search_fno(r, PASS_ORDINARY, 0), 0);
  install_street_search(nullptr);
  EXPECT_EQ(street_searches, 0);
  // An empty list is a valid outcome, distinct from a failed read, so the failure flag must stay
  // clear.
  EXPECT_EQ(r.data_failure, 0) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Contexts, ZipClause, testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // GoogleTest builds the test names from this, so each row's name must
                           // be unique and alphanumeric.
                           return std::string(info.param.name);
                         });

} // namespace

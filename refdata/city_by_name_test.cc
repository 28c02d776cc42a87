// CityByName: by name, by pattern, by sound, and its limits.
#include "refdata/city_by_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "refdata/amsii_connect.h"
#include "refdata/lookup_test_support.h"

namespace {

using lookup_test::kNY;
using lookup_test::lookups;

// One call of CityByName and what it must give. The rows field is the whole expected text, one
// tab-separated line per row, and an empty text stands for zero rows.
struct MethodCase {
  const char* name;
  const char* city;
  bool scorer;
  int method;
  const char* rows;
};
// A plain name and a pattern both answer with method 1, a match by sound with 2. Non-postal names
// have no city key, so their third field is empty, as in MANHATTAN, 13, nothing. BUFALO is asked
// with and without a scorer: the same misspelling matches in one case and gives -5 in the other.
const MethodCase kMethods[] = {
    {"CityByName", "NEW YORK", false, 1, "NEW YORK\t1\t1\r\n"},
    {"NonPostalByName", "MANHATTAN", false, 1, "MANHATTAN\t13\t\r\n"},
    {"CityByPattern", "BUFF%", false, 1, "BUFFALO\t7\t6\r\n"},
    {"CityByUnderscore", "W_ST SENECA", false, 1, "WEST SENECA\t8\t7\r\n"},
    {"NonPostalByPattern", "KNICK%", false, 1, "KNICKRBCKR\t14\t\r\nKNICKERBOCKER\t15\t\r\n"},
    {"BySound", "BUFALO", true, 2, "BUFFALO\t7\t6\t100\t3\t3\t0\t\t\t\r\n"},
    {"BySoundWithoutScorer", "BUFALO", false, -5, ""},
    {"NoPhoneticCode", "---", false, 6, ""},
    {"SoundsLikeNothing", "XYLOPHONE", true, 6, ""},
    {"PatternOfNothing", "QQ%", true, 6, ""},
};

class CityMethods : public lookups, public testing::WithParamInterface<MethodCase> {};

TEST_P(CityMethods, AnswerWithTheirMethod) {
  const MethodCase& c = GetParam();
  if (c.scorer) {
    lookup_scorers s;
    s.name_words = lookup_test::score_from_name;
    set_lookup_scorers(s);
  }
  // No case expects either start value, so a call that left its outputs alone would fail even
  // where zero rows are right.
  int rows = -1, method = 0;
  const std::string text = CityByName(3, c.city, kNY, &rows, &method);
  EXPECT_EQ(method, c.method) << db_.log();
  // The rows in any order: the lookup asks for none.
  std::vector<std::string> got = lookup_test::lines(text);
  std::vector<std::string> expected = lookup_test::lines(c.rows);
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(rows, static_cast<int>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Cities, CityMethods, testing::ValuesIn(kMethods),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(lookups, CityByNameReportsAFailedStatementByItsStep) {
  // With the connection closed the statements fail, and the code depends on the kind of name
  // asked: -2 for the plain one, -1 for the pattern.
  ASSERT_EQ(close_ams_db(), 0);
  int rows = 0, method = 0;
  EXPECT_STREQ(CityByName(0, "NEW YORK", kNY, &rows, &method), "");
  EXPECT_EQ(method, -2);
  EXPECT_STREQ(CityByName(0, "NEW%", kNY, &rows, &method), "");
  EXPECT_EQ(method, -1);
  EXPECT_NE(db_.log().find("*** ERROR -1 *** fx() ***"), std::string::npos);
  EXPECT_NE(db_.log().find("CountAMSII()"), std::string::npos) << db_.log();
  EXPECT_NE(db_.log().find("eval_fetch()"), std::string::npos) << db_.log();
}

// A state of `cities` cities named TOWN 001, TOWN 002, ...
universe towns(int cities) {
  universe u;
  u_state s;
  s.code = "NY";
  for (int i = 1; i <= cities; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "TOWN %03d", i);
    s.cities.push_back({name, "", ""});
  }
  u_zip z;
  z.zip = "10001";
  z.city = "TOWN 001";
  z.finance = 1;
  s.zips = {z};
  u.states = {s};
  return u;
}

// Checks the limit from both sides. With 129 matching names the call gives method 7, an empty text
// and a count of 0, not the first 128 rows.
TEST(CityLimit, APatternOf129CitiesIsTooManyAnd128AreFetched) {
  amsii_test::scoped_universe db(towns(129), amsii_test::current_version());
  lookup_test::session s(db);
  int rows = -1, method = 0;
  EXPECT_STREQ(CityByName(0, "TOWN%", kNY, &rows, &method), "");
  EXPECT_EQ(method, 7);
  EXPECT_EQ(rows, 0);
  // Table cty_0 belongs to the only state of this universe. Removing the city with key 129 leaves
  // 128, which the same call then fetches.
  ASSERT_EQ(amsii_test::admin_sql("DELETE FROM " + db.name() + ".cty_0 WHERE apc=129"), "");
  CityByName(0, "TOWN%", kNY, &rows, &method);
  EXPECT_EQ(method, 1);
  EXPECT_EQ(rows, 128);
}

}  // namespace

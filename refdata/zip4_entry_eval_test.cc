// The non-default city score of ZIP+4 records, against the test universe
// (NY: city key 1 is MANHATTAN; key 2 has the full name KNICKERBOCKER).
#include "refdata/zip4_entry_eval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/lookup_scorers.h"
#include "refdata/lookup_test_support.h"

namespace {

using lookup_test::kNY;

int accept_city(const char*) { return 1; }
int reject_city(const char*) { return 0; }

struct CityCase {
  const char* name;
  std::vector<const char*> city_words;
  int city_key;
  // Null leaves the hook unset, which is itself a tested state.
  city_words_matcher hook;
  int score;
  const char* logged;  // a text the log must hold, or empty
};

// Each hook is picked so that the score can come from one path only. An equal name scores 5 with
// no hook set, so equality must be settled before the hook is needed; the full name scores 5
// although the hook rejects; and no city words give 0 where a rejection would give -5.
const CityCase kCityCases[] = {
    {"NoCityWords", {}, 1, reject_city, 0, ""},
    {"NameEqualsTheCityWords", {"MANHATTAN"}, 1, nullptr, 5, ""},
    {"CityWordsMatchTheName", {"MANHATAN"}, 1, accept_city, 5, ""},
    {"FullNameIsTheCityWords", {"KNICKERBOCKER"}, 2, reject_city, 5, ""},
    {"AnotherCity", {"BROOKLYN"}, 1, reject_city, -5, ""},
    {"UnknownCityKeyScoresNothing", {"MANHATTAN"}, 99, reject_city, 0, "eval_non_default()"},
    {"UnsetHookIsRefused", {"BROOKLYN"}, 1, nullptr, kLookupNoScorer, "ERROR: city_words_match() is not available"},
};

class EvalNonDefault : public lookup_test::lookups, public testing::WithParamInterface<CityCase> {};

TEST_P(EvalNonDefault, ScoresTheRecordsCity) {
  const CityCase& c = GetParam();
  lookup_scorers scorers;
  scorers.city_words = c.hook;
  // Installed in each case, null hook included, so that no case runs with the hook of an earlier
  // one.
  set_lookup_scorers(scorers);
  lookup_scope_set_city_words(db_.scope(), c.city_words);
  EXPECT_EQ(eval_non_default(kNY, c.city_key), c.score) << db_.log();
  if (c.logged[0] != '\0') {
    EXPECT_NE(db_.log().find(c.logged), std::string::npos) << db_.log();
  }
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cities, EvalNonDefault, testing::ValuesIn(kCityCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

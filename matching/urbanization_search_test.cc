// The urbanization search of Puerto Rico addresses on small universes built
// here: which line is the urbanization line, what expurb and isourb keep,
// the shedding of keys of too many rows, the search by name of the
// urbanizations without keys, a full expurb, and failed or empty lookups.
#include "matching/urbanization_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/word_key.h"
#include "matching/lastline_testing.h"
#include "matching/match_testing.h"
#include "matching/name_word_score.h"

namespace {

int16_t key_of(const char* word) { return fcmn_word_key(word, FCMN_KEY_BY_SHAPE); }

// The ZIP key (apz) of 00926, the first ZIP of the universes below.
constexpr const char* kZip00926 = "1";

void add_urbanization(u_state& pr, const std::string& name, const std::string& zip,
                      std::optional<u_key_override> keys = std::nullopt) {
  pr.urbanizations.push_back({name, {zip}, true, keys});
}

// count urbanizations "URB WORD XY" of 00926 with distinct two-letter last
// words, found by the key of WORD in key1 only.
void add_urbanizations_of_word(u_state& pr, const std::string& word, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string last{static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
    add_urbanization(pr, "URB " + word + " " + last, "00926", u_key_override{false, key_of(word.c_str()), 0});
  }
}

// SAN JUAN spans two finance numbers, 00926 (7200) and 00927 (7201);
// URB LAS FLORES lies in 00927 only, URB EL PRADO has no keys.
universe pr_universe(bool with_word_rows) {
  universe u;
  u.suffixes = {"ST"};
  u_state pr;
  pr.code = "PR";
  pr.cities = {{"SAN JUAN", "", ""}};
  u_zip z;
  z.city = "SAN JUAN";
  z.zip = "00926";
  z.finance = 7200;
  pr.zips.push_back(z);
  z.zip = "00927";
  z.finance = 7201;
  pr.zips.push_back(z);
  add_urbanization(pr, "URB LAS FLORES", "00927");
  add_urbanization(pr, "SABANERA", "00926");
  add_urbanization(pr, "URB EL PRADO", "00927", u_key_override{true, 0, 0});
  if (with_word_rows) {
    add_urbanizations_of_word(pr, "BOSQUE", 65);
    add_urbanizations_of_word(pr, "PALMAS", 64);
    add_urbanizations_of_word(pr, "MONTE", 50);
    add_urbanizations_of_word(pr, "VISTA", 40);
    add_urbanizations_of_word(pr, "LOMAS", 30);
    add_urbanizations_of_word(pr, "RIO", 10);
  }
  u.states = {pr};
  return u;
}

std::vector<std::string> expurb_names(const thread_record& r) {
  std::vector<std::string> names;
  for (int i = 0; i < r.urb.counts.expurb && i < URB_LIST_SIZE; ++i) names.emplace_back(r.urb.expurb[i].name);
  return names;
}

// The name of the first expurb entry of the best score; nullptr when empty.
const char* best_name(const thread_record& r) {
  const urb_match* best = nullptr;
  for (int i = 0; i < r.urb.counts.expurb && i < URB_LIST_SIZE; ++i) {
    if (best == nullptr || r.urb.expurb[i].score > best->score) best = &r.urb.expurb[i];
  }
  return best != nullptr ? best->name : nullptr;
}

// Matches the address up to its searches (the stage runs inside).
thread_record& matched(const char* address) {
  stop_engine_before_search();
  return matchtest::match(address);
}

// Clears the urbanization readings and the token usage of the address.
void clear_readings(thread_record& r) {
  r.urb = urbanization_state{};
  for (usage_pair& u : r.search.usage) u = usage_pair{};
}

// Runs the stage once more on cleared readings.
int search_again(thread_record& r) {
  clear_readings(r);
  return urbanization_line(r);
}

class UrbanizationSearch : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<amsii_test::scoped_universe>(pr_universe(true), amsii_test::current_version());
  }
  static void TearDownTestSuite() { db_.reset(); }

  static std::unique_ptr<amsii_test::scoped_universe> db_;
  lastline_test::engine_session session_{db_->name()};
};

std::unique_ptr<amsii_test::scoped_universe> UrbanizationSearch::db_;

struct LineCase {
  const char* name;
  const char* address;
  int line;            // the urbanization line, -1 none
  int expurb;          // entries kept
  const char* best;    // the name of the first entry of the best score; nullptr: none
  const char* isourb;  // nullptr: none
};

const LineCase kLineCases[] = {
    // 00926 is finance number 7200; the urbanization lies in 7201, the
    // city's other finance number.
    {"WholeLineInAnotherFinanceNumberOfTheCity", "URB LAS FLORES::5 CALLE 1::SAN JUAN PR 00926", 0, 1,
     "URB LAS FLORES", nullptr},
    // A city of several finance numbers without a ZIP searches them all.
    {"CityOfSeveralFinanceNumbersWithoutZip", "URB LAS FLORES::5 CALLE 1::SAN JUAN PR", 0, 1, "URB LAS FLORES",
     nullptr},
    {"SecondLine", "5 CALLE 1::URB LAS FLORES::SAN JUAN PR 00926", 1, 1, "URB LAS FLORES", nullptr},
    {"TrailingUrbanizationKeptButNoLine", "5 CALLE 1 URB LAS FLORES::SAN JUAN PR 00926", -1, 1, "URB LAS FLORES",
     nullptr},
    {"NoUrbanization", "5 CALLE 1::SAN JUAN PR 00926", -1, 0, nullptr, nullptr},
    // SOBANERI and SEBENERE carry the key of SABANERA; the first spells it
    // well enough to be kept (75), too little to make a line of it (80).
    {"OneWordNameSpelledAlike", "SOBANERI::5 CALLE 1::SAN JUAN PR 00926", 0, 1, "SABANERA", "SOBANERI"},
    {"OneWordNameOfTheSameKeyOnly", "SEBENERE::5 CALLE 1::SAN JUAN PR 00926", 0, 0, nullptr, "SEBENERE"},
    // Each URB PALMAS XY spells the line well enough to be kept.
    {"KeyOf64RowsQueried", "URB PALMAS AB::5 CALLE 1::SAN JUAN PR 00926", 0, 64, "URB PALMAS AB", nullptr},
    {"KeyOf65RowsNotQueried", "URB BOSQUE AB::5 CALLE 1::SAN JUAN PR 00926", 0, 0, nullptr, "URB BOSQUE AB"},
    {"IsolatedPlaceWords", "URB LOS ALAMOS::5 CALLE 1::SAN JUAN PR 00926", 0, 0, nullptr, "URB LOS ALAMOS"},
    {"IsolatedNameOf64Characters",
     "URB VILLAS DEL PARQUE ESCORIAL RESIDENCIAL MONTECASINO HERMOSILL::5 CALLE 1::SAN JUAN PR 00926", 0, 0, nullptr,
     "URB VILLAS DEL PARQUE ESCORIAL RESIDENCIAL MONTECASINO HERMOSILL"},
    {"IsolatedNameOf65Characters",
     "URB VILLAS DEL PARQUE ESCORIAL RESIDENCIAL MONTECASINO HERMOSILLO::5 CALLE 1::SAN JUAN PR 00926", 0, 0, nullptr,
     URB_ISOLATED_TOO_LONG},
};

class UrbanizationLine : public UrbanizationSearch, public testing::WithParamInterface<LineCase> {};

TEST_P(UrbanizationLine, FoundByKeysOrIsolated) {
  const LineCase& c = GetParam();
  thread_record& r = matched(c.address);
  EXPECT_EQ(search_again(r), c.line) << session_.log();
  EXPECT_EQ(r.urb.counts.expurb, c.expurb);
  EXPECT_STREQ(best_name(r), c.best);
  EXPECT_EQ(r.data_failure, 0);
  if (c.isourb == nullptr) {
    EXPECT_EQ(r.urb.counts.isourb, 0);
    return;
  }
  ASSERT_EQ(r.urb.counts.isourb, 1);
  const urb_match& iso = r.urb.isourb;
  EXPECT_STREQ(iso.name, c.isourb);
  EXPECT_EQ(iso.score, URB_ISOLATED_SCORE);
  EXPECT_EQ(iso.urb_key, -1);
  EXPECT_EQ(iso.key_token, 0);
  EXPECT_EQ(iso.first, r.lines.lines[c.line].first);
  EXPECT_EQ(iso.last, r.lines.lines[c.line].last);
}

INSTANTIATE_TEST_SUITE_P(Addresses, UrbanizationLine, testing::ValuesIn(kLineCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(UrbanizationSearch, WholeLineMatchTakesItsTokens) {
  thread_record& r = matched("URB LAS FLORES::5 CALLE 1::SAN JUAN PR 00926");
  ASSERT_EQ(search_again(r), 0);
  ASSERT_EQ(r.urb.counts.expurb, 1);
  const urb_match& m = r.urb.expurb[0];
  EXPECT_EQ(m.first, 0);
  EXPECT_EQ(m.last, 2);
  EXPECT_EQ(m.score, 100);
  EXPECT_GT(m.urb_key, 0);
  EXPECT_EQ(m.service, 1);
  for (int t = 0; t <= 2; ++t) {
    EXPECT_EQ(r.search.usage[t].value, 10) << t;
    EXPECT_EQ(r.search.usage[t].lock, 10) << t;
  }
  EXPECT_EQ(r.search.usage[3].value, 0);
}

struct ShedCase {
  const char* name;
  std::vector<const char*> words;  // the keys of the key set, in order
  const char* zip_keys;
  int result;
  std::vector<int> kept;  // the row count kept per key
};

// Rows per word: BOSQUE 65, PALMAS 64, MONTE 50, VISTA 40, LOMAS 30, RIO 10.
const ShedCase kShedCases[] = {
    {"KeyOf65RowsNotCounted", {"BOSQUE"}, kZip00926, 0, {0}},
    {"KeyOf64RowsCounted", {"PALMAS"}, kZip00926, 64, {64}},
    {"KeysWithin64", {"MONTE", "RIO"}, kZip00926, 60, {50, 10}},
    {"KeyOver64BesideAnother", {"BOSQUE", "LOMAS"}, kZip00926, 30, {0, 30}},
    {"LargestKeyShed", {"MONTE", "LOMAS"}, kZip00926, 30, {0, 30}},
    {"SetSkippedWhenTheOthersStillPass64", {"MONTE", "VISTA", "LOMAS"}, kZip00926, 0, {0, 0, 0}},
    {"NoZipNoCount", {"PALMAS"}, "", 0, {0}},
};

class UrbanizationKeyCount : public UrbanizationSearch, public testing::WithParamInterface<ShedCase> {};

TEST_P(UrbanizationKeyCount, ShedsBeforeAnyRowIsFetched) {
  const ShedCase& c = GetParam();
  thread_record& r = matched("5 CALLE 1::SAN JUAN PR 00926");
  urb_key_state& k = r.urb.keys;
  k.key_count = 0;
  for (const char* word : c.words) k.keys[k.key_count++] = key_of(word);
  EXPECT_EQ(urb_key_count(r, 0, c.zip_keys), c.result) << session_.log();
  EXPECT_EQ(std::vector<int>(k.row_counts[0], k.row_counts[0] + k.key_count), c.kept);
  // Nothing lies in key2.
  EXPECT_EQ(urb_key_count(r, 1, c.zip_keys), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, UrbanizationKeyCount, testing::ValuesIn(kShedCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The key sets of a line, as the words they are keys of, with their
// priorities.
TEST_F(UrbanizationSearch, KeysInPriorityOrderEachOnce) {
  // Without the stage, so that no key is given before.
  engine_stages stages = installed_engine_stages();
  stages.urbanization_line = nullptr;
  install_engine_stages(stages);
  thread_record& r = matched("URB LAS LAS FLORES 2::5 CALLE 1::SAN JUAN PR 00926");
  std::vector<std::pair<std::string, int>> got;
  for (int state = 1, p = urb_key_next(r, state, 0); p != 0; p = urb_key_next(r, state = 0, 0)) {
    const urb_key_state& k = r.urb.keys;
    std::string word = "?";
    for (int t = k.range_first; t <= k.range_last; ++t) {
      if (k.used_mark[t] == k.keys[0] && r.tokens[t].word_key == k.keys[0]) word = r.tokens[t].text;
    }
    got.emplace_back(word, p);
  }
  // The number of a line of place words is keyed at priority 6; the
  // second LAS gives no second key set; URB has no key priority.
  const std::vector<std::pair<std::string, int>> expected = {{"2", 6}, {"FLORES", 6}, {"LAS", 2}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(r.tokens[4].key_priority, -2);
  EXPECT_EQ(r.tokens[0].key_priority, -1);
}

struct LikeCase {
  const char* name;
  const char* text;      // the line's last word
  std::int8_t priority;  // its key priority
  std::vector<std::string> expurb;
};

// URB EL PRADO has no keys. "_" and "%" are taken as themselves: a pattern
// character would find it.
const LikeCase kLikeCases[] = {
    {"LaterWordOfTheName", "PRADO", 1, {"URB EL PRADO"}},
    {"UnderscoreIsItself", "PRAD_", 1, {}},
    {"PercentIsItself", "PRAD%", 1, {}},
    {"LastWordOfAHigherPriorityNotSearched", "PRADO", 3, {}},
};

class UrbanizationByName : public UrbanizationSearch, public testing::WithParamInterface<LikeCase> {};

TEST_P(UrbanizationByName, WithoutKeys) {
  const LikeCase& c = GetParam();
  thread_record& r = matched("URB EL PRADO::5 CALLE 1::SAN JUAN PR 00926");
  clear_readings(r);
  input_token& last = r.tokens[2];
  std::snprintf(last.text, sizeof last.text, "%s", c.text);
  last.key_priority = c.priority;
  // Fetched, the row would be kept: only the LIKE can leave it out.
  name_words_result out;
  ASSERT_GE(name_words_score(r, "URB EL PRADO", "", 2, r.analysis.delivery_last, true, true, &out), URB_MIN_SCORE);
  EXPECT_EQ(urb_name_like(r, 0), 0) << session_.log();
  EXPECT_EQ(expurb_names(r), c.expurb);
}

INSTANTIATE_TEST_SUITE_P(Words, UrbanizationByName, testing::ValuesIn(kLikeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(UrbanizationSearch, FullExpurbTakesNoMore) {
  thread_record& r = matched("URB LAS FLORES::5 CALLE 1::SAN JUAN PR 00926");
  clear_readings(r);
  urb_match other{};
  other.first = other.last = 20;
  std::snprintf(other.name, sizeof other.name, "OTHER");
  for (int i = 0; i < URB_LIST_SIZE - 1; ++i) r.urb.expurb[i] = other;
  r.urb.counts.expurb = URB_LIST_SIZE - 1;
  EXPECT_EQ(urbanization_line(r), 0);
  ASSERT_EQ(r.urb.counts.expurb, URB_LIST_SIZE);
  EXPECT_STREQ(r.urb.expurb[URB_LIST_SIZE - 1].name, "URB LAS FLORES");
  EXPECT_EQ(amsii_test::occurrences(session_.log(), "FATAL expurb[] overflow"), 1);

  // Full: the line is still found, nothing more is stored.
  r.urb.expurb[URB_LIST_SIZE - 1] = other;
  for (usage_pair& u : r.search.usage) u = usage_pair{};
  EXPECT_EQ(urbanization_line(r), 0);
  EXPECT_EQ(r.urb.counts.expurb, URB_LIST_SIZE);
  EXPECT_STREQ(r.urb.expurb[URB_LIST_SIZE - 1].name, "OTHER");
  EXPECT_EQ(amsii_test::occurrences(session_.log(), "FATAL expurb[] overflow"), 1);
}

TEST_F(UrbanizationSearch, NoFinanceNumberRunsNoStatement) {
  thread_record& r = matched("URB LAS FLORES 12::5 CALLE 1::SAN JUAN PR 00926");
  r.lastline.city_found = 0;
  r.lastline.zip_found = 0;
  r.data_failure = 0;
  const std::string before = session_.log();
  EXPECT_EQ(search_again(r), -1);
  EXPECT_EQ(r.data_failure, 0);
  EXPECT_EQ(session_.log(), before);
  EXPECT_EQ(expurb_names(r), std::vector<std::string>{});
}

struct InListCase {
  const char* name;
  int first, last, urb_key;
  int entries;
};

// expurb holds 0-2 of key 5, 0-2 of key 7 and 3-4 of key 5.
const InListCase kInListCases[] = {
    {"RangeAndKey", 0, 2, 5, 1},
    {"RangeOfAnyKey", 0, 2, -1, 2},
    {"OtherRange", 0, 1, 5, 0},
    {"OtherKey", 3, 4, 7, 0},
};

class UrbanizationInList : public testing::TestWithParam<InListCase> {};

TEST_P(UrbanizationInList, CountsTheEntriesOfTheRange) {
  const InListCase& c = GetParam();
  thread_record& r = *current_record();
  clear_readings(r);
  for (const auto& [first, last, key] : {std::tuple{0, 2, 5}, std::tuple{0, 2, 7}, std::tuple{3, 4, 5}}) {
    urb_match& m = r.urb.expurb[r.urb.counts.expurb++];
    m.first = first;
    m.last = last;
    m.urb_key = static_cast<std::int16_t>(key);
  }
  EXPECT_EQ(urb_in_list(r, c.first, c.last, c.urb_key), c.entries);
}

INSTANTIATE_TEST_SUITE_P(Ranges, UrbanizationInList, testing::ValuesIn(kInListCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The count (a key column gone) or the fetch (the name table gone) fails.
// The line whose search failed is no urbanization line.
struct FailureCase {
  const char* name;
  const char* verb;    // the damage: "verb <database>.object"
  const char* object;
  const char* logged;
};

const FailureCase kFailureCases[] = {
    {"CountFails", "ALTER TABLE", "urb DROP COLUMN key2", "key_count()"},
    {"FetchFails", "DROP TABLE", "unm", "key_select()"},
};

class UrbanizationFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(UrbanizationFailure, FindsNoLine) {
  const FailureCase& c = GetParam();
  const amsii_test::scoped_universe db(pr_universe(false), amsii_test::current_version());
  const lastline_test::engine_session session(db.name());
  amsii_test::admin_sql(std::string(c.verb) + " " + db.name() + "." + c.object);
  // URB LAS FLORES 12 is not a line of place words (a number of 6 or more).
  thread_record& r = matched("URB LAS FLORES 12::5 CALLE 1::SAN JUAN PR 00926");
  r.data_failure = 0;
  EXPECT_EQ(search_again(r), -1);
  EXPECT_EQ(r.data_failure, 1);
  EXPECT_GE(amsii_test::occurrences(session.log(), c.logged), 1) << session.log();
  EXPECT_EQ(r.urb.counts.expurb, 0);
  EXPECT_EQ(r.urb.counts.isourb, 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, UrbanizationFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

// The street key search on small universes built here (key shedding, the
// streets each address keeps, the retry without a first letter), and the
// browse builders' key search answering against the test universe.
#include "matching/street_key_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/word_key.h"
#include "matching/lastline_testing.h"
#include "matching/match_testing.h"
#include "matching/painter_analysis.h"
#include "refdata/amsii_context.h"
#include "refdata/browse_query.h"
#include "refdata/lookup_sql.h"
#include "refdata/reply_text.h"

namespace {

constexpr int kNY = 0;  // state key of NY in every universe here

int16_t key_of(const char* word) { return fcmn_word_key(word, FCMN_KEY_BY_SHAPE); }

// count streets of `zip` named "WORD XY" with distinct two-letter second
// words, found by the key of WORD in key1.
void add_streets_of_word(universe& u, const std::string& word, int count, const std::string& zip = "10001") {
  for (int i = 0; i < count; ++i) {
    u_street s;
    s.id = word + zip + std::to_string(i);
    s.zip = zip;
    s.name = word + " " + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26);
    s.keys = u_key_override{false, key_of(word.c_str()), 0};
    u.states[0].streets.push_back(s);
  }
}

void add_street(universe& u, const std::string& name, const std::string& zip = "10001") {
  u_street s;
  s.id = "s" + std::to_string(u.states[0].streets.size());
  s.zip = zip;
  s.name = name;
  s.suffix = "ST";
  u.states[0].streets.push_back(s);
}

// Matches the address and makes its ZIP the search context, as the
// delivery-line driver does.
thread_record& matched(const char* address) {
  stop_engine_before_search();
  thread_record& r = matchtest::match(address);
  EXPECT_GE(r.scope.zip_key, 0);
  r.scope.state_key = kNY;
  lookup_scope_search_one_zip(r.scope, r.scope.zip_key);
  return r;
}

struct ShedCase {
  const char* name;
  std::vector<std::pair<std::string, int>> words;  // the keys, in key order, with their rows
  int result;
  const char* text;
};

const ShedCase kShedCases[] = {
    {"KeyOf300RowsSkipped", {{"MAPLEWOOD", 300}}, 0, "key1: MAPLEWOOD/300/SKIP-KEY "},
    {"KeyOf256RowsStays", {{"MAPLEWOOD", 256}}, 256, "key1: MAPLEWOOD/256 "},
    {"DominantKeyShed", {{"MAPLEWOOD", 250}, {"CHESTNUT", 10}}, 10, "key1: MAPLEWOOD/250 CHESTNUT/10 (SHED) MAPLEWOOD"},
    {"WholeColumnShed", {{"MAPLEWOOD", 150}, {"CHESTNUT", 140}, {"HAWTHORNE", 130}}, 0,
     "key1: MAPLEWOOD/150 CHESTNUT/140 HAWTHORNE/130  -- SKIP-PRIORITY-KEY"},
};

class StreetKeyShedding : public testing::TestWithParam<ShedCase> {};

TEST_P(StreetKeyShedding, BeforeAnyRowIsFetched) {
  const ShedCase& c = GetParam();
  universe u = amsii_test::small_universe();
  for (const auto& [word, rows] : c.words) add_streets_of_word(u, word, rows);
  const amsii_test::scoped_universe db(u, amsii_test::current_version());
  const lastline_test::engine_session session(db.name());
  thread_record& r = matched("10 MAIN ST::NEW YORK NY 10001");
  // The keys of token MAIN and, as its alternate forms, of the others.
  const int token = 1;
  street_key_state& k = r.search.street_keys;
  k.key_count = 0;
  for (const auto& [word, rows] : c.words) {
    const int i = k.key_count++;
    k.keys[i] = key_of(word.c_str());
    k.key_tokens[i] = static_cast<std::uint8_t>(i == 0 ? token : i);
    std::snprintf(r.tokens[token].form_text[i], FORM_TEXT_SIZE, "%s", word.c_str());
  }
  std::snprintf(r.tokens[token].text, TOKEN_TEXT_SIZE, "%s", c.words[0].first.c_str());
  char text[256];
  bounded_text diagnostic(text, sizeof text);
  EXPECT_EQ(key_count(r, kNY, 1, &diagnostic), c.result) << session.log();
  EXPECT_EQ(std::string(diagnostic.view()), c.text);
}

INSTANTIATE_TEST_SUITE_P(Keys, StreetKeyShedding, testing::ValuesIn(kShedCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The key the universe stores for a value: the number that `select` (a
// statement ending "WHERE column=") gives for it; -1 none.
int stored_key(const char* select, const char* value) {
  sql_statement s;
  s.add(select).literal(value);
  stored_rows rows;
  if (rows.run(s, "stored_key") != 0 || !rows.next()) return -1;
  return static_cast<int>(rows.number(0, -1));
}

// The ZIP key of a ZIP of NY.
int zip_key_of(const char* zip) { return stored_key("SELECT apz FROM zp5_0 WHERE zp5=", zip); }

thread_local std::vector<std::string> kept_streets;

int keep_street(thread_record&, const CLUE& clue);

// HOLLY ST in the written ZIP 10001 and a crowd of streets of HOLLY's key
// in 10002, both searched (a city's ZIPs around the written one). 300
// streets named "HOLLY XY" make the key's 301 rows too many for the two
// ZIPs; 200 streets named HOLLY ST pass the count but score more clues than
// the search holds. Either way the one row of the written ZIP is searched
// there; without a written ZIP the key gives nothing.
struct WrittenZipCase {
  const char* name;
  int crowd;
  bool same_name;  // the crowd are HOLLY ST streets, else HOLLY XY
  bool zip_written;
  std::vector<std::string> kept;
};

const WrittenZipCase kWrittenZipCases[] = {
    {"KeyTooCommonInTheAreaIsSearchedInTheWrittenZip", 300, false, true, {"HOLLY"}},
    {"KeyTooCommonWithoutAWrittenZipIsShed", 300, false, false, {}},
    {"MoreCluesThanTheSearchHoldsAreSearchedInTheWrittenZip", 200, true, true, {"HOLLY"}},
};

class StreetKeyWrittenZip : public testing::TestWithParam<WrittenZipCase> {};

TEST_P(StreetKeyWrittenZip, CountsTheKeyAgainInTheWrittenZip) {
  const WrittenZipCase& c = GetParam();
  universe u = amsii_test::small_universe();
  u_zip other = u.states[0].zips[0];
  other.zip = "10002";
  u.states[0].zips.push_back(other);
  add_street(u, "HOLLY");
  if (c.same_name) {
    for (int i = 0; i < c.crowd; ++i) add_street(u, "HOLLY", "10002");
  } else {
    add_streets_of_word(u, "HOLLY", c.crowd, "10002");
  }
  const amsii_test::scoped_universe db(u, amsii_test::current_version());
  const lastline_test::engine_session session(db.name());
  thread_record& r = matched("10 HOLLY ST::NEW YORK NY 10001");
  const int keys[] = {r.scope.zip_key, zip_key_of("10002")};
  ASSERT_GE(keys[1], 0) << session.log();
  ASSERT_TRUE(r.scope.zips.select_zip_keys(keys));
  r.scope.scope_kind = lookup_scope::kZipKeys;
  r.scope.order_zip_key = c.zip_written ? keys[0] : -1;
  kept_streets.clear();
  EXPECT_EQ(street_key_search(r, &keep_street), static_cast<int>(c.kept.size())) << session.log();
  EXPECT_EQ(kept_streets, c.kept);
  EXPECT_EQ(r.data_failure, 0);
  EXPECT_EQ(session.log().find("TOO MANY CANDIDATES"), std::string::npos) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Areas, StreetKeyWrittenZip, testing::ValuesIn(kWrittenZipCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The key sets a delivery line hands out, as the words they are keys of.
struct NextKeyCase {
  const char* name;
  const char* address;
  int retry;
  std::vector<std::pair<std::string, int>> keys;  // word of key 0, priority
};

const NextKeyCase kNextKeyCases[] = {
    {"LongWordsFirstThenShorter", "10 OAK MAPLEWOOD ST::NEW YORK NY 10001", 0, {{"MAPLEWOOD", 6}, {"OAK", 5}}},
    {"AKeyAlreadyHandedOutIsPassedOver", "10 MAIN MAIN ST::NEW YORK NY 10001", 0, {{"MAIN", 5}}},
    {"RetryKeysKMAINByMAIN", "10 KMAIN ST::NEW YORK NY 10001", 1, {{"MAIN", 6}}},
    {"RetryEndsOnAWordNotAllLetters", "10 100TH ST::NEW YORK NY 10001", 1, {}},
};

class NextStreetKey : public testing::TestWithParam<NextKeyCase> {};

TEST_P(NextStreetKey, HandsOutTheWordsInPriorityOrder) {
  const NextKeyCase& c = GetParam();
  thread_record& r = matchtest::match(c.address);
  std::vector<std::pair<std::string, int>> got;
  bool restart = true;
  for (int p = next_street_key(r, &restart, 0, c.retry); p != 0; p = next_street_key(r, &restart, 0, c.retry)) {
    const street_key_state& k = r.search.street_keys;
    const char* text = r.tokens[k.key_tokens[0]].text;
    const int16_t plain = key_of(text);
    got.emplace_back(k.keys[0] == plain ? text : text + 1, p);
    if (c.retry != 0) break;
  }
  EXPECT_EQ(got, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Lines, NextStreetKey, testing::ValuesIn(kNextKeyCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The streets the search keeps, in the order they come.

int keep_street(thread_record&, const CLUE& clue) {
  EXPECT_GE(clue.score, STREET_CLUE_MIN_SCORE);
  kept_streets.push_back(clue.name);
  return 1;
}

struct SearchCase {
  const char* name;
  std::vector<std::string> streets;            // added to NY 10001 beside MAIN ST
  std::vector<std::pair<std::string, int>> crowd;  // many streets of one word key
  const char* address;
  std::vector<std::string> kept;
};

const SearchCase kSearchCases[] = {
    {"OneWordStreetScoresLikeAnyOther", {}, {}, "10 MAIN ST::NEW YORK NY 10001", {"MAIN"}},
    {"KeyOf300RowsGivesNothingAndTheNextPriorityIsTried",
     {"ELM"},
     {{"MAPLEWOOD", 300}},
     "10 MAPLEWOOD ELM ST::NEW YORK NY 10001",
     {"ELM"}},
    {"RetryByTheKeyWithoutTheFirstLetter", {"MMAIN"}, {}, "10 KMAIN ST::NEW YORK NY 10001", {"MMAIN"}},
    {"UnknownWordKeepsNothing", {}, {}, "10 QUXWORTHY ST::NEW YORK NY 10001", {}},
};

class StreetKeySearch : public testing::TestWithParam<SearchCase> {};

TEST_P(StreetKeySearch, KeepsTheStreetsTheWordsSpell) {
  const SearchCase& c = GetParam();
  universe u = amsii_test::small_universe();
  for (const std::string& name : c.streets) add_street(u, name);
  for (const auto& [word, rows] : c.crowd) add_streets_of_word(u, word, rows);
  const amsii_test::scoped_universe db(u, amsii_test::current_version());
  const lastline_test::engine_session session(db.name());
  thread_record& r = matched(c.address);
  kept_streets.clear();
  const int kept = street_key_search(r, &keep_street);
  EXPECT_EQ(kept_streets, c.kept) << session.log();
  EXPECT_EQ(kept, static_cast<int>(c.kept.size()));
  EXPECT_EQ(r.data_failure, 0);
  EXPECT_EQ(session.log().find("ERROR"), std::string::npos) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Addresses, StreetKeySearch, testing::ValuesIn(kSearchCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(StreetKeySearchFailure, AFetchThatFailsEndsTheLineAndMarksTheData) {
  const amsii_test::scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  const lastline_test::engine_session session(db.name());
  thread_record& r = matched("10 MAIN ST::NEW YORK NY 10001");
  ASSERT_EQ(amsii_test::admin_sql("DROP TABLE " + db.name() + ".pnm"), "");
  kept_streets.clear();
  EXPECT_EQ(street_key_search(r, &keep_street), 0);
  EXPECT_EQ(r.data_failure, 1);
  EXPECT_NE(session.log().find("FetchAMSII()"), std::string::npos) << session.log();
}

// The browse builders' key search on the test universe.
struct PainterCase {
  const char* name;
  bool building;
  const char* word;
  int code;
  const char* listed_name;  // the name whose key the statement selects; "" none
};

const PainterCase kPainterCases[] = {
    {"StreetBySound", false, "BRODWAY", kBrowseReady, "BROADWAY"},
    {"StreetByOneOfItsWords", false, "AMERICAS", kBrowseReady, "AVENUE OF THE AMERICAS"},
    {"BuildingByOneOfItsWords", true, "EMPIRE", kBrowseReady, "EMPIRE STATE BLDG"},
    {"WordThatNoNameShares", false, "XQXQ", kBrowseNoMatch, ""},
};

// The name key of a name, read from the universe.
int name_key(const char* name) { return stored_key("SELECT pnm FROM pnm WHERE nam=", name); }

class PainterThroughBrowse : public testing::TestWithParam<PainterCase> {};

TEST_P(PainterThroughBrowse, TurnsTheWordIntoNameKeys) {
  const PainterCase& c = GetParam();
  const lastline_test::engine_session session;
  char buffer[1024];
  reply_text reply(buffer, sizeof buffer);
  const int code = c.building ? pbld_query(reply, false, "", c.word, "", "", true, kNY, 1, -1, 1)
                              : pstr_query(reply, false, "", c.word, "", "", "", "", true, kNY, 1, 4, 1, -1);
  const std::string statement = thread_amsii_context().statement;
  EXPECT_EQ(code, c.code) << session.log() << reply.text();
  if (c.listed_name[0] != '\0') {
    const std::string column = c.building ? "hgr.pnm" : "str.pnm";
    const std::string condition = column + "=" + std::to_string(name_key(c.listed_name));
    EXPECT_NE(statement.find(condition), std::string::npos) << statement;
  }
  EXPECT_EQ(session.log().find("ERROR"), std::string::npos) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Words, PainterThroughBrowse, testing::ValuesIn(kPainterCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PainterAnalysisList, AListWithoutRoomStaysEmptyAndWellFormed) {
  const lastline_test::engine_session session;
  char list[1] = {'x'};
  EXPECT_EQ(PainterAnalysis(false, kNY, "BROADWAY", list, sizeof list, "WHERE", false), 0) << session.log();
  EXPECT_STREQ(list, "");
}

}  // namespace

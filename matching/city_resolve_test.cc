// City name resolution against the test universe and small universes built
// here: the cities a last line names, probes that change nothing, key
// shedding, ties and failed lookups.
#include "matching/city_resolve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/state_table.h"
#include "common/word_key.h"
#include "matching/city_key_search.h"
#include "matching/lastline_testing.h"
#include "matching/match_testing.h"

namespace {

constexpr int kNY = 0;  // state key of NY in every universe here

// The last line of the address as the engine resolved it.
struct CityCase {
  const char* name;
  const char* address;
  const char* city_name;  // "" when no city was found
  const char* city_text;
  int postal;
  int nonpostal;
  int zip_found;
  // 1 goes with zip_found 0: a unique ZIP for which the city is not valid is dropped when the city
  // is resolved.
  int unique_city_invalid;
};

// NoForNorth has zip_found 0 because its address carries no ZIP, the last row because the
// resolution clears it. In LongTextGoesToTheKeys the words before the state make 37 characters,
// past the limit of 32 for the lookup by name, so the key search has to find WEST SENECA and
// city_text holds the two matched words alone.
const CityCase kUniverseCases[] = {
    {"ExactName", "10 MAIN ST::NEW YORK NY 10001", "NEW YORK", "NEW YORK", 1, 0, 1, 0},
    {"NameBySound", "PO BOX 77::BUFALO NY 14201", "BUFFALO", "BUFALO", 1, 0, 1, 0},
    {"AbbreviatedWord", "25 UNION RD::W SENECA NY 14224", "WEST SENECA", "W SENECA", 1, 0, 1, 0},
    {"NoForNorth", "100 MAIN ST::NO TONAWANDA NY", "NORTH TONAWANDA", "NO TONAWANDA", 1, 0, 0, 0},
    {"CityOfAGroup", "2900 DELAWARE AVE::KENMORE NY 14217", "KENMORE", "KENMORE", 1, 0, 1, 0},
    {"NonPostalName", "1250 BROADWAY::MANHATTAN NY 10001", "MANHATTAN", "MANHATTAN", 0, 1, 1, 0},
    {"LongTextGoesToTheKeys", "25 UNION RD::LAKE VIEW TERRACE HEIGHTS WEST SENECA NY 14224", "WEST SENECA",
     "WEST SENECA", 1, 0, 1, 0},
    {"CityNotValidForTheUniqueZip", "10 MAIN ST::NEW YORK NY 00501", "NEW YORK", "NEW YORK", 1, 0, 0, 1},
};

class CityOfTheLastLine : public testing::TestWithParam<CityCase> {};

// Runs a whole match and compares the last line it leaves in the record with the row.
TEST_P(CityOfTheLastLine, IsResolved) {
  const CityCase& c = GetParam();
  // Made before the match and kept to the end of the test, so that its log can be printed with a
  // check that fails.
  const lastline_test::engine_session session;
  const thread_record& r = matchtest::match(c.address);
  const lastline_state& l = r.lastline;
  // Checked first, because a failed lookup also ends in "no city" and would otherwise look like a
  // wrong choice.
  EXPECT_EQ(r.data_failure, 0) << session.log();
  EXPECT_EQ(l.city_found, c.city_name[0] != '\0' ? 1 : 0) << session.log();
  EXPECT_STREQ(l.city_name, c.city_name);
  EXPECT_STREQ(l.city_text, c.city_text);
  EXPECT_EQ(l.city_postal, c.postal);
  EXPECT_EQ(l.city_nonpostal, c.nonpostal);
  EXPECT_EQ(l.zip_found, c.zip_found);
  EXPECT_EQ(l.unique_zip_city_invalid, c.unique_city_invalid);
  // The delivery part ends right before the city. For 25 UNION RD::W SENECA the city starts at
  // token 3, so delivery_last is 2.
  EXPECT_EQ(r.analysis.delivery_last, r.analysis.city_first - 1);
}

// gtest builds the test's name from the row's name, which therefore has to be unique in the table
// and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Universe, CityOfTheLastLine, testing::ValuesIn(kUniverseCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The parts of the record a probe must not change, as bytes.
std::vector<unsigned char> probe_sensitive_bytes(const thread_record& r) {
  std::vector<unsigned char> bytes;
  // Appends an object's raw bytes. Both snapshots add the same objects of the same record in the
  // same order, so equal vectors mean that nothing in them changed.
  const auto add = [&bytes](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  add(&r.words, sizeof r.words);
  add(&r.analysis, sizeof r.analysis);
  add(&r.lastline, sizeof r.lastline);
  add(r.tokens, sizeof r.tokens);
  add(r.search.usage, sizeof r.search.usage);
  add(&r.search.city_keys, sizeof r.search.city_keys);
  add(&r.zip_cz, sizeof r.zip_cz);
  add(&r.city_cz, sizeof r.city_cz);
  // Works on a copy, since the city name is the one field of work_cz that a probe may change and
  // the record itself must stay as it is.
  cityzip_record work = r.work_cz;
  // Clears the whole array and not just its first character: a shorter name written over a longer
  // one leaves different bytes after its terminator.
  std::memset(work.city_name, 0, sizeof work.city_name);
  add(&work, sizeof work);
  return bytes;
}

struct ProbeCase {
  const char* name;
  const char* address;
  const char* state;
  bool served;            // the probe scores the city as the real run did; else 0
  const char* work_city;  // work_cz's city name after the probe
};

// The second row has a New York ZIP with the state NJ. The match itself is expected to go through,
// while the probe that asks for NJ answers 0 and leaves an empty city name.
const ProbeCase kProbeCases[] = {
    {"StateOfTheCity", "50 W 34TH ST::NEW YORK NY 10001", "NY", true, "NEW YORK"},
    {"StateOutsideTheServiceArea", "50 W 34TH ST::NEW YORK NJ 10001", "NJ", false, ""},
    {"AbbreviatedCity", "25 UNION RD::W SENECA NY 14224", "NY", true, "WEST SENECA"},
};

class CityProbe : public testing::TestWithParam<ProbeCase> {};

// Lets the real run resolve the address first, then probes the same record and expects the same
// score, flags and token range, with the city name in work_cz as the one change.
TEST_P(CityProbe, ChangesOnlyTheWorkCityName) {
  const ProbeCase& c = GetParam();
  const lastline_test::engine_session session;
  thread_record& r = matchtest::match(c.address);
  // A match stopped with SCOPE never resolves a city, so there would be no real result to hold the
  // probe against.
  ASSERT_NE(r.words.observation, OBS_SCOPE) << "the ZIP's state is served";
  int state_key = -1;
  // The result is not checked: for a state that is not served, the probe is expected to return
  // before it uses the key.
  state_key_of(c.state, &state_key);
  // As before the real run, which raised the usage of the city tokens.
  for (int t = r.analysis.city_first; t >= 0 && t <= r.analysis.city_last; ++t) r.search.usage[t].value = 0;
  // Taken after the usage values are reset, so that the reset does not count as a change made by
  // the probe.
  const std::vector<unsigned char> before = probe_sensitive_bytes(r);
  std::uint8_t zip_found = r.lastline.zip_found;
  // 9 and 99 are values that no probe gives back here. Finding 0, 1, -1 or a token number
  // afterwards proves that the probe wrote the outputs.
  std::uint8_t postal = 9, nonpostal = 9;
  int first = 99, last = 99;
  // The real run stored its result in work_cz, and from there it went to city_cz with the chosen
  // city.
  const int score = c.served ? r.city_cz.city_score : 0;
  // 60 is the lowest score with which a name is kept. Without this check a real run that found
  // nothing would compare 0 with 0 and pass.
  ASSERT_TRUE(!c.served || score >= 60);
  EXPECT_EQ(resolve_city(r, 1, &zip_found, state_key, c.state, &postal, &nonpostal, &first, &last), score)
      << session.log();
  EXPECT_TRUE(probe_sensitive_bytes(r) == before);
  EXPECT_STREQ(r.work_cz.city_name, c.work_city);
  // A probe takes zip_found by pointer but may only read it.
  EXPECT_EQ(zip_found, r.lastline.zip_found);
  if (!c.served) {
    EXPECT_EQ(postal, 0);
    EXPECT_EQ(first, -1);
  } else {
    EXPECT_EQ(postal, 1);
    EXPECT_EQ(first, r.analysis.city_first);
    EXPECT_EQ(last, r.analysis.city_last);
  }
}

INSTANTIATE_TEST_SUITE_P(Probes, CityProbe, testing::ValuesIn(kProbeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A universe of NY with NEW YORK 10001 and the given cities; with_zips
// gives each a ZIP of its own from 10010 on (a city without one has no
// finance detail).
universe universe_with_cities(const std::vector<std::string>& names, bool with_zips = false) {
  universe u = amsii_test::small_universe();
  int zip = 10010;
  for (const std::string& name : names) {
    u.states[0].cities.push_back({name, "", ""});
    if (!with_zips) continue;
    u_zip z;
    z.zip = std::to_string(zip);
    z.city = name;
    // The finance number is the ZIP's own number and the step follows: the first city gets 10010
    // for both, the second 10011. The ZIP text is set above, before the step.
    z.finance = zip++;
    u.states[0].zips.push_back(z);
  }
  return u;
}

// count cities named "WORD XY" with distinct two-letter second words: the
// key1 column of each is the key of WORD.
void add_cities_of_word(std::vector<std::string>& names, const std::string& word, int count) {
  for (int i = 0; i < count; ++i) {
    // Counts in base 26: 0 gives AA, 25 gives AZ, 26 gives BA and 64 gives CM, so the names stay
    // distinct up to 676 rows. The casts are needed because the sums are int, which cannot be
    // appended to a string.
    names.push_back(word + " " + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26));
  }
}

struct ShedCase {
  const char* name;
  std::vector<std::pair<std::string, int>> words;  // the keys, in key order, with their rows
  // The rows that remain to be fetched after shedding, 0 when no key is left.
  int result;
  // The whole diagnostic, compared character by character, with its trailing and double blanks.
  const char* text;
};

// The first two rows stand on both sides of the limit for a single key: 65 rows drop it, 64 keep
// it. With 60 and 10 the larger key is shed and 10 rows remain. With 50, 40 and 30 no key
// dominates in the same way, and the whole column is given up.
const ShedCase kShedCases[] = {
    {"KeyOfSixtyFiveRows", {{"SPRINGFIELD", 65}}, 0, "key1: SPRINGFIELD/65/SKIP-CTY-KEY "},
    {"KeyOfSixtyFourRowsStays", {{"SPRINGFIELD", 64}}, 64, "key1: SPRINGFIELD/64 "},
    {"DominantKeyShed", {{"SPRINGFIELD", 60}, {"MADISON", 10}}, 10,
     "key1: SPRINGFIELD/60 MADISON/10 (SHED) SPRINGFIELD"},
    {"WholeColumnShed", {{"SPRINGFIELD", 50}, {"MADISON", 40}, {"GEORGETOWN", 30}}, 0,
     "key1: SPRINGFIELD/50 MADISON/40 GEORGETOWN/30  -- SKIP-PRIORITY-KEY"},
};

class CityKeyShedding : public testing::TestWithParam<ShedCase> {};

// Calls cty_key_count directly with keys set by hand, so that the row counts of the universe alone
// decide what is shed.
TEST_P(CityKeyShedding, BeforeAnyRowIsFetched) {
  const ShedCase& c = GetParam();
  std::vector<std::string> names;
  for (const auto& [word, rows] : c.words) add_cities_of_word(names, word, rows);
  const amsii_test::scoped_universe db(universe_with_cities(names), amsii_test::current_version());
  const lastline_test::engine_session session(db.name());
  // Run to get a prepared record on this session's database. The key state it leaves is replaced
  // below.
  thread_record& r = matchtest::match("10 MAIN ST::SPRINGFIELD NY");
  // The keys of the city token and, as its alternate forms, of the others.
  const int token = 3;
  city_key_state& k = r.search.city_keys;
  // Drops the keys left by the match, so that the list holds the row's words and nothing else.
  k.key_count = 0;
  for (const auto& [word, rows] : c.words) {
    const int i = k.key_count++;
    k.keys[i] = fcmn_word_key(word.c_str(), FCMN_KEY_BY_SHAPE);
    // The first key points to the city token, 3. The later ones carry 1, 2 and so on, the index
    // under which the next line stores their word in form_text.
    k.key_tokens[i] = static_cast<std::uint8_t>(i == 0 ? token : i);
    if (i > 0) std::strcpy(r.tokens[token].form_text[i], word.c_str());
  }
  char text[256];
  bounded_text diagnostic(text, sizeof text);
  EXPECT_EQ(cty_key_count(r, CITY_TABLE_CTY, kNY, 1, &diagnostic), c.result) << session.log();
  EXPECT_EQ(std::string(diagnostic.view()), c.text);
}

INSTANTIATE_TEST_SUITE_P(Keys, CityKeyShedding, testing::ValuesIn(kShedCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct TieCase {
  const char* name;
  std::vector<std::string> cities;
  const char* city_name;  // "" for no city
};

// N LAKE fits both names equally well, and they differ in a single letter. The second row is the
// control: the same text finds NAB LAKE when it stands alone, so the empty result above comes from
// the tie.
const TieCase kTieCases[] = {
    {"TwoCitiesOfEqualScore", {"NAB LAKE", "NAC LAKE"}, ""},
    {"OneCity", {"NAB LAKE"}, "NAB LAKE"},
};

class CityTie : public testing::TestWithParam<TieCase> {};

TEST_P(CityTie, NothingSeparatesThem) {
  const TieCase& c = GetParam();
  // The ZIPs give each city its finance detail, without which even the single city could fail to
  // settle.
  const amsii_test::scoped_universe db(universe_with_cities(c.cities, true), amsii_test::current_version());
  const lastline_test::engine_session session(db.name());
  const thread_record& r = matchtest::match("10 MAIN ST::N LAKE NY");
  // Tells a real tie from a failed lookup, which would leave the city empty too.
  EXPECT_EQ(r.data_failure, 0) << session.log();
  EXPECT_STREQ(r.lastline.city_name, c.city_name);
  EXPECT_EQ(r.lastline.city_found, c.city_name[0] != '\0' ? 1 : 0);
  if (c.city_name[0] == '\0') {
    EXPECT_EQ(r.words.observation, OBS_CITY);
  }
}

INSTANTIATE_TEST_SUITE_P(Cities, CityTie, testing::ValuesIn(kTieCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct FailureCase {
  const char* name;
  const char* address;
  const char* damage;  // SQL run before the match on the table of the universe's database named next
  const char* table;
  const char* logged;
};

// damage, the database name, a dot and table are joined into one statement, so the table field may
// carry the rest of it, as in the second row. There the city text has 34 characters and skips
// CityByName, which makes the key count the first city lookup to fail.
const FailureCase kFailureCases[] = {
    {"CityByName", "10 MAIN ST::NEW YORK NY", "DROP TABLE ", "cnm", "CityByName()"},
    // 32 characters or more: the key search runs first.
    {"KeyCount", "10 MAIN ST::LAKE VIEW TERRACE HEIGHTS NEW YORK NY", "ALTER TABLE ", "cty_0 DROP COLUMN key1",
     "key_count()"},
};

class CityLookupFailure : public testing::TestWithParam<FailureCase> {};

// Damages the database after it is built and before the session opens, then expects the match to
// report a data failure and not merely an unknown city.
TEST_P(CityLookupFailure, EndsInCallNuvSupport) {
  const FailureCase& c = GetParam();
  const amsii_test::scoped_universe db(amsii_test::small_universe(), amsii_test::current_version());
  // An empty answer means that the SQL worked. If the damage failed, the match would run on an
  // intact database and test nothing.
  ASSERT_EQ(amsii_test::admin_sql(c.damage + db.name() + "." + c.table), "");
  const lastline_test::engine_session session(db.name());
  const thread_record& r = matchtest::match(c.address);
  EXPECT_EQ(r.data_failure, 1);
  EXPECT_EQ(r.lastline.city_found, 0);
  EXPECT_EQ(r.words.observation, OBS_CALL_NUV_SUPPORT);
  // The log has to name the call that failed, which shows that the intended lookup broke and not
  // another one.
  EXPECT_NE(session.log().find(c.logged), std::string::npos) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Lookups, CityLookupFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct NextKeyCase {
  const char* name;
  const char* address;
  // A token that already has a usage value is passed over: with 8 on token 4, SENECA, just WEST is
  // keyed.
  int usage_token;  // token given usage 8; -1 none
  std::vector<int> key_tokens;  // the tokens keyed, in order
};

// Tokens: 10 MAIN ST are 0-2, the city words follow.
const NextKeyCase kNextKeyCases[] = {
    {"LastTokenFirst", "10 MAIN ST::WEST SENECA NY", -1, {4, 3}},
    {"UsedTokenNotKeyedAgain", "10 MAIN ST::WEST SENECA NY", 4, {3}},
    {"RepeatedWordKeyedOnce", "10 MAIN ST::WALLA WALLA NY", -1, {4}},
    {"WordWithADigitNotKeyed", "10 MAIN ST::WEST 5ENECA NY", -1, {3}},
};

class NextCityKey : public testing::TestWithParam<NextKeyCase> {};

// Drives next_city_key by itself over tokens 3 to 4 until it answers 0, and collects the token of
// each key.
TEST_P(NextCityKey, KeysEachAlphabeticCityTokenOnce) {
  const NextKeyCase& c = GetParam();
  thread_record& r = matchtest::match(c.address);
  if (c.usage_token >= 0) r.search.usage[c.usage_token].value = 8;
  std::vector<int> keyed;
  bool restart = true;
  while (next_city_key(r, &restart, 3, 4) != 0) {
    // Each call leaves its new key in slot 0, so it has to be read before the next call.
    const int t = r.search.city_keys.key_tokens[0];
    keyed.push_back(t);
    EXPECT_EQ(r.search.city_keys.keys[0], fcmn_word_key(r.tokens[t].text, FCMN_KEY_BY_SHAPE));
    // The key is also stored in the token itself, which is why a probe has to save and restore the
    // word keys.
    EXPECT_EQ(r.tokens[t].word_key, r.search.city_keys.keys[0]);
  }
  // Compares the order as well as the set: the keys run from the last token to the first.
  EXPECT_EQ(keyed, c.key_tokens);
}

INSTANTIATE_TEST_SUITE_P(Tokens, NextCityKey, testing::ValuesIn(kNextKeyCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

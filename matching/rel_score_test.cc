// REL scoring of hand-built street candidates against addresses run
// through the match entry, on the test universe.
#include "common/config.h"
#include "matching/rel_score.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/cass_log.h"
#include "matching/city_scorers.h"
#include "matching/lastline_testing.h"
#include "matching/score_marks.h"
#include "refdata/amsii_connect.h"

namespace {

// Positions a case gives to the input tokens; -1 none.
struct taken_tokens {
  int primary, predir, name, suffix;
};

struct rel_case {
  const char* name;
  const char* address;
  const char* candidate_zip;  // ZIP of the candidate (NEW YORK)
  const char* notes;          // z4_notes from the ZIP+4 lookup
  taken_tokens taken;
  int unused_points;
  int suffix_substitution;   // -1 none
  std::uint8_t kinds_mask;   // Publication 28 kinds of the delivery line
  int rel;
  int penalty;               // the penalty bit that must be set; -1 none
  const char* note_mark;     // a mark the notes must hold; empty none
};

// The candidate 50 W 34TH ST (a street found by analysis) in NEW YORK.
constexpr taken_tokens kAll = {0, 1, 2, 3};
const rel_case kCases[] = {
    // The perfect-address bonus (5) and its mark.
    {"Perfect", "50 W 34TH ST::NEW YORK NY 10001", "10001", "", kAll, 0, -1, 0, 105, -1, "*"},
    {"MissingDirectional", "50 34TH ST::NEW YORK NY 10001", "10001", "", {0, -1, 1, 2}, 0, -1, 0, 95, 42, "E"},
    {"MissingSuffix", "50 W 34TH::NEW YORK NY 10001", "10001", "", {0, 1, 2, -1}, 0, -1, 0, 98, 49, "E"},
    {"SuffixSubstituted", "50 W 34TH::NEW YORK NY 10001", "10001", "", {0, 1, 2, -1}, 0, 3, 0, 95, 47, "S"},
    {"ZipDiffers", "50 W 34TH ST::NEW YORK NY 10002", "10001", "", kAll, 0, -1, 0, 97, 1, "Z"},
    {"NoSuchNumber", "50 W 34TH ST::NEW YORK NY 10001", "10001", "<NSN>", kAll, 0, -1, 0, 85, 22, ""},
    {"NoSuchNumberAltHighrise", "50 W 34TH ST::NEW YORK NY 10001", "10001", "<NSN>!", kAll, 0, -1, 0, 75, 22, ""},
    // Beside a PO box the street also pays for its kind (69, 5 points).
    {"NoSuchNumberDualAddress", "50 W 34TH ST::NEW YORK NY 10001", "10001", "<NSN>", kAll, 0, -1,
     KINDS_POBOX | KINDS_STREET, 75, 21, "Y"},
    // 98 for the missing suffix, 40 for 20 unused-token points.
    {"Rel58IsKept", "50 W 34TH::NEW YORK NY 10001", "10001", "", {0, 1, 2, -1}, 20, -1, 0, 58, 19, ""},
    {"Rel57IsRefused", "50 W 34TH ST::NEW YORK NY 10002", "10001", "", kAll, 20, -1, 0, 57, 19, "<REL=57>"},
};

class RelScore : public testing::TestWithParam<rel_case> {
 protected:
  lastline_test::engine_session session_;
};

// Sets up pool record 0 as the candidate after the address was matched.
phy_candidate& build_candidate(thread_record& r, const rel_case& c, int zip_key) {
  phy_candidate& pc = r.pool[0];
  pc = phy_candidate{};
  EXPECT_EQ(load_apz_city(r, r.city_cz.state_key, zip_key, r.city_cz.state_code), 0);
  candidate_address& a = pc.a;
  a.zip_key = zip_key;
  a.urb_key = -1;
  a.dpv_result = 3;
  std::strcpy(a.record_type, "S");
  std::strcpy(a.predir, "W");
  std::strcpy(a.street, "34TH");
  std::strcpy(a.suffix, "ST");
  std::strcpy(a.primary, "50");
  std::strcpy(a.zip4, "1001");
  std::strcpy(a.carrier_route, "C001");
  std::snprintf(a.z4_notes, sizeof a.z4_notes, "%s", c.notes);
  if (std::strchr(c.notes, '<') != nullptr) a.flags = 4;
  a.unused_points = static_cast<std::uint8_t>(c.unused_points);
  pc.name_score = 100;
  pc.match_method = 15;
  pc.first_name_token = static_cast<std::int8_t>(c.taken.name);
  pc.last_name_token = static_cast<std::int8_t>(c.taken.name);
  pc.urb_entry = -1;

  usage_positions& p = r.search.positions;
  p = usage_positions{};
  for (int t = 0; t <= r.analysis.delivery_last; ++t) p.taken[t] = 1;
  p.primary_first = p.primary_last = static_cast<std::int8_t>(c.taken.primary);
  p.predir = static_cast<std::int8_t>(c.taken.predir);
  p.suffix = static_cast<std::int8_t>(c.taken.suffix);
  p.suffix_substitution = static_cast<std::int8_t>(c.suffix_substitution);
  r.analysis.forms.form_bits = c.kinds_mask;
  cityzip_copy(r.search.search_cz, r.zip_cz);
  r.search.search_cz.city_score = 100;
  r.search.search_cz.state_score = 100;
  return pc;
}

int zip_key_of(const char* zip) {
  const std::string address = std::string("1 MAIN ST::NEW YORK NY ") + zip;
  return matchtest::match(address).zip_cz.zip_key;
}

TEST_P(RelScore, Computes) {
  const rel_case& c = GetParam();
  const int zip_key = zip_key_of(c.candidate_zip);
  ASSERT_GE(zip_key, 0) << session_.log();
  thread_record& r = matchtest::match(c.address);
  phy_candidate& pc = build_candidate(r, c, zip_key);
  std::int16_t rel = 0;
  const int kept = score_candidate(r, {pc.a, &pc, 0}, &rel, nullptr, 0);
  EXPECT_EQ(rel, c.rel) << "notes " << pc.a.z4_notes;
  EXPECT_EQ(kept, c.rel > REL_REFUSED_MAX ? c.rel : 0);
  if (c.penalty >= 0) {
    EXPECT_NE(r.common.cass_log.penalties.bytes[c.penalty / 8] & (1 << (c.penalty % 8)), 0);
  }
  if (c.note_mark[0] != '\0') {
    EXPECT_NE(std::strstr(pc.a.z4_notes, c.note_mark), nullptr) << pc.a.z4_notes;
  }
  EXPECT_EQ(r.data_failure, 0) << session_.log();
}

INSTANTIATE_TEST_SUITE_P(StreetCandidates, RelScore, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Noise tokens leave the divisor; with every token left out the average
// is 0, never a division by zero.
struct average_case {
  const char* name;
  int tokens;
  std::uint8_t noise_marks;  // mark_flags of every token
  int average;
};
const average_case kAverages[] = {
    {"NoTokens", 0, 0, 0},
    {"EveryTokenNoise", 2, MARK_NUMBER, 0},
    {"MissingTokensCount", 2, 0, 0},
};

class RelAverage : public testing::TestWithParam<average_case> {};

TEST_P(RelAverage, NeverDividesByZero) {
  const average_case& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  r.analysis.token_count = static_cast<std::uint8_t>(c.tokens);
  r.analysis.delivery_last = static_cast<std::int8_t>(c.tokens - 1);
  for (int t = 0; t < c.tokens; ++t) {
    r.tokens[t] = input_token{};
    r.tokens[t].mark_flags = c.noise_marks;
  }
  candidate_address a{};
  EXPECT_EQ(rel_average(r, {a, nullptr, 0}), c.average);
}

INSTANTIATE_TEST_SUITE_P(Averages, RelAverage, testing::ValuesIn(kAverages),
                         [](const auto& i) { return std::string(i.param.name); });

// A mailing-name lookup that fails is a data failure, not a city change.
TEST(CityZipScore, FailedMailingNameLookupIsNoCityChange) {
  lastline_test::engine_session session;
  const int zip_key = zip_key_of("10001");
  thread_record& r = matchtest::match("50 W 34TH ST::MANHATTAN NY 10001");
  const rel_case c = kCases[0];
  phy_candidate& pc = build_candidate(r, c, zip_key);
  (void)close_ams_db();
  flags_clear();
  penalty_clear();
  city_zip_score(r, {pc.a, &pc, 0});
  EXPECT_EQ(r.data_failure, 1);
  EXPECT_EQ(flags_test(11), 0) << "charged as CITY CHANGE";
  EXPECT_EQ(std::strchr(pc.a.z4_notes, 'C'), nullptr) << pc.a.z4_notes;
  EXPECT_NE(session.log().find("ApzMailingName()"), std::string::npos) << session.log();
}

// The preferred alias and the delivery-line abbreviation of a scored
// street: 7TH AVE's preferred alias is FASHION AVE (kind P); AVENUE OF THE
// AMERICAS has the alias 6TH AVE (kind A), its abbreviation under a line
// limit.
struct alias_case {
  const char* name;
  const char* address;
  const char* street;  // the candidate's street
  const char* route;
  std::uint8_t svc_flags;
  int del_limit;
  const char* street_after;
  const char* note;  // mark the notes must hold; empty: none of ";", "("
  int flag;          // CASS flag that must be set; -1 none
};

const alias_case kAliasCases[] = {
    {"PreferredAliasTaken", "450 7TH AVE::NEW YORK NY 10001", "7TH", "C260", PHYC_FLAG_SVC_ONLY, 0, "FASHION", ";",
     52},
    {"NoPreferredAliasWithoutServiceBit", "450 7TH AVE::NEW YORK NY 10001", "7TH", "C260", 0, 0, "7TH", "", -1},
    {"LongLineAbbreviated", "820 AVENUE OF THE AMERICAS::NEW YORK NY 10001", "AVENUE OF THE AMERICAS", "C001", 0, 20,
     "6TH", "(", 50},
    {"ShortLineKept", "820 AVENUE OF THE AMERICAS::NEW YORK NY 10001", "AVENUE OF THE AMERICAS", "C001", 0, 40,
     "AVENUE OF THE AMERICAS", "", -1},
    {"NoAbbreviationWithoutLimit", "820 AVENUE OF THE AMERICAS::NEW YORK NY 10001", "AVENUE OF THE AMERICAS", "C001",
     0, 0, "AVENUE OF THE AMERICAS", "", -1},
};

class ScoreAliases : public testing::TestWithParam<alias_case> {
 protected:
  void TearDown() override { nuv_config.DEL_LIMIT = 0; }
  lastline_test::engine_session session_;
};

TEST_P(ScoreAliases, TakeTheirNames) {
  const alias_case& c = GetParam();
  const int zip_key = zip_key_of("10001");
  ASSERT_GE(zip_key, 0) << session_.log();
  thread_record& r = matchtest::match(c.address);
  phy_candidate& pc = build_candidate(r, kCases[0], zip_key);
  std::snprintf(pc.a.predir, sizeof pc.a.predir, "%s", "");
  std::snprintf(pc.a.street, sizeof pc.a.street, "%s", c.street);
  // AVENUE OF THE AMERICAS has no suffix.
  std::snprintf(pc.a.suffix, sizeof pc.a.suffix, "%s", c.address[0] == '4' ? "AVE" : "");
  std::snprintf(pc.a.primary, sizeof pc.a.primary, "%s", c.address[0] == '4' ? "450" : "820");
  std::snprintf(pc.a.carrier_route, sizeof pc.a.carrier_route, "%s", c.route);
  pc.a.flags = c.svc_flags;
  nuv_config.DEL_LIMIT = static_cast<unsigned char>(c.del_limit);
  std::int16_t rel = 0;
  (void)score_candidate(r, {pc.a, &pc, 0}, &rel, nullptr, 0);
  EXPECT_STREQ(pc.a.street, c.street_after) << pc.a.z4_notes;
  if (c.note[0] != '\0') {
    EXPECT_NE(std::strstr(pc.a.z4_notes, c.note), nullptr) << pc.a.z4_notes;
  } else {
    EXPECT_EQ(std::strpbrk(pc.a.z4_notes, ";("), nullptr) << pc.a.z4_notes;
  }
  if (c.flag >= 0) {
    EXPECT_NE(flags_test(c.flag), 0);
  }
  EXPECT_EQ(r.data_failure, 0) << session_.log();
}

INSTANTIATE_TEST_SUITE_P(Streets, ScoreAliases, testing::ValuesIn(kAliasCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

// Street rows of the test universe turned into street candidates: the
// key search's streets through clue_to_candidate, their ZIP+4 step and
// evaluation, and the conversion of the row fields themselves.
#include "matching/street_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "matching/highrise_step.h"
#include "matching/lastline_testing.h"
#include "matching/street_key_search.h"
#include "matching/street_search_driver.h"
#include "matching/street_searches.h"
#include "matching/universe_testing.h"
#include "refdata/dpv_interface.h"

namespace {

constexpr int kNY = 0;  // state key of NY in the test universe

using universe_test::universe_engine;

// Matches the address and makes its ZIP the search context, as the
// delivery-line driver does before the street searches.
thread_record& matched(const char* address) {
  stop_engine_before_search();
  thread_record& r = matchtest::match(address);
  EXPECT_GE(r.scope.zip_key, 0);
  r.scope.state_key = kNY;
  lookup_scope_search_one_zip(r.scope, r.scope.zip_key);
  r.search.positions = usage_positions{};
  return r;
}

// The first pool record of street name (and pre-directional) predir name.
const phy_candidate* pool_street(const thread_record& r, const char* predir, const char* name) {
  for (int p = 0; p < r.pool_state.used; ++p) {
    const phy_candidate& c = r.pool[p];
    if (std::strcmp(c.a.street, name) == 0 && std::strcmp(c.a.predir, predir) == 0) return &c;
  }
  return nullptr;
}

// The kept match_candidate of pool record p, or null.
const match_candidate* kept(const thread_record& r, int p) {
  for (int i = 0; i < r.candidates.counters.count; ++i) {
    if (r.candidates.list[i]->pool_index == p) return r.candidates.list[i];
  }
  return nullptr;
}

struct StreetCase {
  const char* name;
  const char* address;
  const char* zip4;
  const char* route;
  const char* notes;  // z4_notes of the candidate
  std::uint8_t flags;  // PHYC_FLAG_* besides the service bits
  std::uint8_t dpv;
  const char* delivery_point;  // of the kept candidate; null: not kept
};

const StreetCase kStreetCases[] = {
    // 1+0+0+0+1 + 1+0+0+1 + 5+0 = 9: check digit 1.
    {"NumberInRangeIsAssigned", "50 W 34TH ST::NEW YORK NY 10001", "1001", "C001", "", 0, kDpvConfirmed, "501"},
    {"NumberOutOfRangeIsNoSuchNumber", "9999 W 34TH ST::NEW YORK NY 10001", "", "", "<NSN>", PHYC_FLAG_NSN,
     kDpvNotComputed, nullptr},
};

class StreetRowCandidate : public testing::TestWithParam<StreetCase> {};

TEST_P(StreetRowCandidate, KeySearchStreetGetsItsZip4AndIsEvaluated) {
  const StreetCase& c = GetParam();
  const universe_engine session;
  thread_record& r = matched(c.address);
  EXPECT_GE(street_key_search(r, clue_to_candidate), 1) << session.log();
  const phy_candidate* pc = pool_street(r, "W", "34TH");
  ASSERT_NE(pc, nullptr) << session.log();
  const int p = static_cast<int>(pc - r.pool);
  EXPECT_STREQ(pc->a.suffix, "ST");
  EXPECT_EQ(pc->match_method, STREET_ROW_METHOD_ANALYSIS);
  EXPECT_EQ(pc->name_score, 100);
  EXPECT_STREQ(pc->zip, "10001");
  EXPECT_STREQ(pc->a.zip4, c.zip4);
  EXPECT_STREQ(pc->a.carrier_route, c.route);
  EXPECT_EQ(std::string(pc->a.z4_notes).rfind(c.notes, 0), 0u) << pc->a.z4_notes;
  EXPECT_EQ(pc->a.flags & ~PHYC_FLAGS_KEPT_BY_CLONE & ~PHYC_FLAG_DROPPED, c.flags);
  EXPECT_EQ(pc->a.dpv_result & 3, c.dpv & 3);
  const match_candidate* m = kept(r, p);
  if (c.delivery_point == nullptr) {
    EXPECT_TRUE(m == nullptr || m->carrier_route[0] == '\0');
    return;
  }
  ASSERT_NE(m, nullptr) << "flags " << int(pc->a.flags);
  EXPECT_GE(m->rel, 58);
  EXPECT_STREQ(m->zip4, c.zip4);
  EXPECT_STREQ(m->carrier_route, c.route);
  EXPECT_STREQ(m->delivery_point, c.delivery_point);
  EXPECT_EQ(m->dpv_result, c.dpv);
  EXPECT_EQ(r.candidates.counters.best_deliverable_rel, m->rel);
}

INSTANTIATE_TEST_SUITE_P(Addresses, StreetRowCandidate, testing::ValuesIn(kStreetCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The range row of W 34TH ST of 10001 as the key search hands it out.
CLUE g_clue;
int keep_clue(thread_record&, const CLUE& clue) {
  if (std::strcmp(clue.name, "34TH") == 0) g_clue = clue;
  return 0;
}

street_row w34th_row() {
  g_clue = CLUE{};
  (void)street_key_search(matched("50 W 34TH ST::NEW YORK NY 10001"), keep_clue);
  street_row row;
  row.name = "34TH";
  row.range = g_clue.range_key;
  row.street_key = g_clue.row_key;
  row.zip_key = g_clue.second_key;
  row.suffix_key = g_clue.suffix_key;
  row.directionals = g_clue.dir_code;
  return row;
}

// Row fields that differ from the universe's, each turned into the
// candidate's texts and flags.
struct RowCase {
  const char* name;
  int directionals;
  int service;
  const char* predir;
  const char* postdir;
  std::uint8_t flags;
  const char* notes;
};

const RowCase kRowCases[] = {
    {"Directionals0x12AreNAndNE", 0x12, 0x70, "N", "NE", PHYC_FLAG_SVC_BOTH, "<USAGE>"},
    {"NoDirectionals", STREET_ROW_NONE, 0x50, "", "", PHYC_FLAG_SVC_ONLY, "<USAGE>"},
    {"PostDirectionalOnly", 0x04, 0x50, "", "S", PHYC_FLAG_SVC_ONLY, "<USAGE>"},
};

class StreetRowFields : public testing::TestWithParam<RowCase> {};

// Service codes of 16 and above, but for bits 0x10 and 0x20, end the step
// before the ZIP+4 lookup.
TEST_P(StreetRowFields, BecomeTheCandidatesTextsAndFlags) {
  const RowCase& c = GetParam();
  const universe_engine session;
  street_row row = w34th_row();
  thread_record& r = matched("50 W 34TH ST::NEW YORK NY 10001");
  ASSERT_GT(row.street_key, 0) << session.log();
  row.directionals = c.directionals;
  row.service = c.service;
  EXPECT_EQ(phyc_from_street_row(r, 1, 0, row, nullptr), 0);
  const phy_candidate& pc = r.pool[r.pool_state.last];
  EXPECT_STREQ(pc.a.predir, c.predir);
  EXPECT_STREQ(pc.a.postdir, c.postdir);
  EXPECT_STREQ(pc.a.suffix, "ST");
  EXPECT_EQ(pc.a.flags, c.flags);
  EXPECT_STREQ(pc.a.z4_notes, c.notes);
  EXPECT_EQ(pc.a.zip_key, row.zip_key);
  EXPECT_EQ(pc.a.street_key, row.street_key);
  EXPECT_EQ(pc.street_block, row.range);
  EXPECT_EQ(pc.name_score, 100);  // an exact row
  EXPECT_STREQ(pc.a.zip4, "");
  EXPECT_EQ(r.candidates.counters.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, StreetRowFields, testing::ValuesIn(kRowCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Bits 0x10 and 0x20 alone are the street's service flags, no other
// service: the candidate gets its ZIP+4 and is scored.
TEST(StreetRowService, AliasBitsKeepTheZip4) {
  const universe_engine session;
  street_row row = w34th_row();
  thread_record& r = matched("50 W 34TH ST::NEW YORK NY 10001");
  row.service = 0x30;
  (void)phyc_from_street_row(r, 1, 0, row, nullptr);
  const phy_candidate& pc = r.pool[r.pool_state.last];
  EXPECT_EQ(pc.a.flags & PHYC_FLAG_SVC_BOTH, PHYC_FLAG_SVC_BOTH);
  EXPECT_STREQ(pc.a.zip4, "1001") << pc.a.z4_notes;
  EXPECT_EQ(std::strstr(pc.a.z4_notes, "<USAGE>"), nullptr);
}

// A state of many streets has street keys above 32767: the candidate keeps
// them whole, or its highrise rows (asked by street key) are never found.
TEST(StreetRowKeys, KeysAbove16BitsStayWhole) {
  const universe_engine session;
  street_row row = w34th_row();
  thread_record& r = matched("50 W 34TH ST::NEW YORK NY 10001");
  row.street_key = 55884;
  row.zip_key = 40001;
  row.service = 0x40;  // another service: no ZIP+4 work on the made-up keys
  EXPECT_EQ(phyc_from_street_row(r, 1, 0, row, nullptr), 0);
  EXPECT_EQ(r.pool[r.pool_state.last].a.street_key, 55884);
  EXPECT_EQ(r.pool[r.pool_state.last].a.zip_key, 40001);
}

// A replaced name is the candidate's street; the row's own name is not.
TEST(StreetRowName, ReplacedNameIsTaken) {
  const universe_engine session;
  street_row row = w34th_row();
  thread_record& r = matched("50 W 34TH ST::NEW YORK NY 10001");
  row.service = 0x40;  // another service: no ZIP+4 work
  EXPECT_EQ(phyc_from_street_row(r, 1, 0, row, "34TH RPLC"), 0);
  EXPECT_STREQ(r.pool[r.pool_state.last].a.street, "34TH RPLC");
}

// Token usage decides first: a candidate that leaves tokens unused at a
// cost of 16 or more is dropped before any ZIP+4 lookup or scoring.
struct UsageCase {
  const char* name;
  const char* address;
  int first_token, last_token;  // the row's name span
  std::uint8_t taken0;          // taken count of token 0 before the usage
  bool dropped;
};

const UsageCase kUsageCases[] = {
    {"NameSpanLeavesNoTokenIsScored", "50 W 34TH ST::NEW YORK NY 10001", 2, 2, 0, false},
    {"ThreeUnusedWordsCost16AndDrop", "50 W 34TH ST 12 1/2 7::NEW YORK NY 10001", 2, 2, 0, true},
    // Token 0 taken by an earlier candidate of the search: each candidate
    // explains the input on its own, so this is no overlap.
    {"EarlierCandidatesUsageIsNotCarried", "50 W 34TH ST::NEW YORK NY 10001", 2, 2, 1, false},
};

class StreetRowUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(StreetRowUsage, DropsBeforeScoring) {
  const UsageCase& c = GetParam();
  const universe_engine session;
  street_row row = w34th_row();
  ASSERT_GT(row.street_key, 0) << session.log();
  thread_record& r = matched(c.address);
  row.service = 0;
  row.scored = true;
  row.score = 100;
  row.first_token = c.first_token;
  row.last_token = c.last_token;
  r.search.positions.taken[0] = c.taken0;
  (void)phyc_from_street_row(r, STREET_ROW_METHOD_ANALYSIS, 0, row, nullptr);
  const phy_candidate& pc = r.pool[r.pool_state.last];
  EXPECT_EQ((pc.a.flags & PHYC_FLAG_DROPPED) != 0, c.dropped);
  if (c.dropped) {
    EXPECT_STREQ(pc.a.zip4, "");
    EXPECT_EQ(r.candidates.counters.count, 0);
    EXPECT_EQ(r.candidates.counters.best_rel, 0);
  } else {
    EXPECT_STREQ(pc.a.zip4, "1001");
    EXPECT_GE(r.candidates.counters.count, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Usage, StreetRowUsage, testing::ValuesIn(kUsageCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The exact street lookup of the current reading: every row a candidate
// of the caller's method, by name (exact rows) or by sound (scored rows).
struct ExactCase {
  const char* name;
  const char* address;
  street_lookup_mode mode;
  const char* replaced_name;
  int kept;             // the result
  const char* street;   // of the first candidate; null: none made
  int name_score;
  const char* notes;    // the first candidate's notes
};

const ExactCase kExactCases[] = {
    // The input street exactly: a perfect address.
    {"ExactRowIsTheInputStreet", "50 W 34TH ST::NEW YORK NY 10001", {}, nullptr, 1, "34TH", 100, "*"},
    {"ReplacedNameIsAnotherStreet", "50 W 34TH ST::NEW YORK NY 10001", {true, -1, false, true}, "34TH AVE", 1,
     "34TH AVE", 100, "&"},
    {"UnknownNameMakesNothing", "50 NOWHERE RD::NEW YORK NY 10001", {false, -1, false, true}, nullptr, 0, nullptr,
     0, ""},
};

class Pub28Search : public testing::TestWithParam<ExactCase> {};

// The exact lookup as the street search of the first context (where the
// driver has set the finance area and the ZIP selection); its result.
const ExactCase* exact_case = nullptr;
int exact_result = -1;

int exact_search(thread_record& r, int /*pass*/) {
  if (exact_result >= 0) return 0;
  street_lookup_mode mode = exact_case->mode;
  if (mode.one_zip) mode.zip_key = r.scope.zip_key;
  exact_result = Pub28ExecuteSearch(r, 1, mode, urbanization_condition{}, exact_case->replaced_name);
  return 0;
}

TEST_P(Pub28Search, MakesCandidatesOfTheRows) {
  const ExactCase& c = GetParam();
  const universe_engine session;
  exact_case = &c;
  exact_result = -1;
  install_street_search(&exact_search);
  thread_record& r = matchtest::match(c.address);
  install_street_search(nullptr);
  EXPECT_EQ(exact_result, c.kept) << session.log();
  if (c.street == nullptr) {
    EXPECT_EQ(r.pool_state.used, 0);
  } else {
    ASSERT_GT(r.pool_state.used, 0);
    const phy_candidate& pc = r.pool[0];
    EXPECT_STREQ(pc.a.street, c.street);
    EXPECT_STREQ(pc.a.predir, "W");
    EXPECT_EQ(pc.match_method, 1);  // "PUB28_EXACT"
    EXPECT_EQ(pc.name_score, c.name_score);
    EXPECT_EQ(pc.replaced_names, c.replaced_name != nullptr ? 1 : 0);
    EXPECT_EQ(pc.first_name_token, r.parse.chosen_street.name_first);
    EXPECT_STREQ(pc.a.z4_notes, c.notes);
    EXPECT_STREQ(pc.a.zip4, "1001");
  }
  EXPECT_EQ(r.data_failure, 0);
  EXPECT_EQ(session.log().find("ERROR"), std::string::npos) << session.log();
}

INSTANTIATE_TEST_SUITE_P(Rows, Pub28Search, testing::ValuesIn(kExactCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Rows that cannot be read end the conversion with the caller's routine in
// the log; the rows before them stay candidates.
struct RowsCase {
  const char* name;
  const char* rows;
  bool scored;
  int made;
};

const RowsCase kRowsCases[] = {
    {"ExactRowWithSevenFields", "5TH\t134\t2\t4\t1\t\t0\r\n", false, 0},
    {"KeyNotANumber", "5TH\t134\tX\t4\t1\t\t0\t\r\n", false, 0},
    {"ScoredRowWithoutItsScore", "5TH\t134\t2\t4\t1\t\t64\t\r\n", true, 0},
    {"SecondRowShort", "5TH\t134\t2\t4\t1\t\t64\t\r\n5TH\t134\r\n", false, 1},
};

class StreetRowsShort : public testing::TestWithParam<RowsCase> {};

TEST_P(StreetRowsShort, EndTheConversionLoggedByTheCaller) {
  const RowsCase& c = GetParam();
  const universe_engine session;
  thread_record& r = matched("50 W 34TH ST::NEW YORK NY 10001");
  const int before = r.pool_state.used;
  (void)street_rows_to_candidates(r, c.rows, c.scored, 1, "scraps_street_search", nullptr);
  EXPECT_EQ(r.pool_state.used - before, c.made);
  const std::string log = session.log();
  EXPECT_NE(log.find("scraps_street_search()"), std::string::npos) << log;
  EXPECT_NE(log.find("ERROR: scraps_street_search(mbuf)"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Rows, StreetRowsShort, testing::ValuesIn(kRowsCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

/*
 * Checks how a scored pool record becomes a listed candidate, and how text is put into proper
 * case. The keep_scored_phy tests start from record_with_pool, which resets the calling thread's
 * record and fills its pool, then hand in a REL directly, so no scoring runs first. They read the
 * outcome from the candidate list, its counters and the pool record's flags.
 */
#include "matching/candidate_eval.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "matching/thread_record.h"

namespace {

// A pool record of a street in ZIP 10001 (apz_cz), routed or not.
thread_record& record_with_pool(int records, const char* route) {
  thread_record& r = *current_record();
  r.request.diagnostic = 0;
  r.request.proper_case = 0;
  // These tests share the thread's one record, so the candidates kept by an earlier test must be
  // emptied first.
  reset_address(r);
  std::snprintf(r.apz_cz.zip_code, sizeof r.apz_cz.zip_code, "10001");
  std::snprintf(r.apz_cz.state_code, sizeof r.apz_cz.state_code, "NY");
  std::snprintf(r.apz_cz.city_name, sizeof r.apz_cz.city_name, "NEW YORK");
  for (int p = 0; p < records; ++p) {
    // The records are filled alike, so a second one has the same result address as the first,
    // which the duplicate test relies on.
    phy_candidate& pc = r.pool[p];
    pc = phy_candidate{};
    pc.a.record_type[0] = 'S';
    std::snprintf(pc.a.street, sizeof pc.a.street, "MAIN");
    std::snprintf(pc.a.primary, sizeof pc.a.primary, "123");
    std::snprintf(pc.a.zip4, sizeof pc.a.zip4, "1234");
    std::snprintf(pc.a.delivery_point, sizeof pc.a.delivery_point, "23");
    std::snprintf(pc.a.carrier_route, sizeof pc.a.carrier_route, "%s", route);
    pc.match_method = 3;
  }
  return r;
}

struct KeepCase {
  const char* name;
  int rel;
  const char* route;
  int result;
  int count;
  bool dropped;
};
// 57 and 58 lie on either side of the limit; at 58 both cases are listed and the route alone
// decides the result.
const KeepCase kKeep[] = {
    {"rel_57_refused", 57, "c001", 0, 0, true},
    {"rel_58_kept_routed", 58, "c001", 1, 1, false},
    {"rel_58_kept_unrouted", 58, "", 0, 1, false},
};
class KeepScored : public testing::TestWithParam<KeepCase> {};
TEST_P(KeepScored, KeepsFrom58) {
  const KeepCase& c = GetParam();
  thread_record& r = record_with_pool(1, c.route);
  EXPECT_EQ(keep_scored_phy(r, 0, c.rel, nullptr), c.result);
  EXPECT_EQ(r.candidates.counters.count, c.count);
  EXPECT_EQ(r.candidates.counters.listed, c.count);
  EXPECT_EQ((r.pool[0].a.flags & PHYC_FLAG_DROPPED) != 0, c.dropped);
  // A refused record leaves the list empty, so there is no list[0] to read.
  if (c.count == 0) return;
  const match_candidate& m = *r.candidates.list[0];
  EXPECT_EQ(m.rel, c.rel);
  EXPECT_STREQ(m.match_method, "03");
  EXPECT_STREQ(m.zip, "10001");
  EXPECT_STREQ(m.delivery_point, "233");  // digit sum of 10001 1234 23 is 17
  EXPECT_EQ(r.candidates.counters.best_deliverable_rel, c.route[0] ? c.rel : 0);
  EXPECT_EQ(r.candidates.counters.no_route_other, c.route[0] ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(Rels, KeepScored, testing::ValuesIn(kKeep),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(KeepScoredDuplicate, EarlierCandidateTakesTheBetterRel) {
  thread_record& r = record_with_pool(2, "C001");
  ASSERT_EQ(keep_scored_phy(r, 0, 70, nullptr), 1);
  // 85 beats the 70 already kept, so the first entry now points to pool record 1 and the count
  // stays 1. The result is 1 because of the route, not because a candidate was added.
  ASSERT_EQ(keep_scored_phy(r, 1, 85, nullptr), 1);
  EXPECT_EQ(r.candidates.counters.count, 1);
  EXPECT_EQ(r.candidates.list[0]->rel, 85);
  EXPECT_EQ(r.candidates.list[0]->pool_index, 1);
  EXPECT_EQ(r.candidates.counters.best_rel, 85);
}

// Rule byte 1 turns the pool's 123 into 023. The leading # of the secondary numbers is dropped and
// appears as the unit, which the test does not set.
TEST(KeepScoredNumbers, RuleBytesAndHashes) {
  thread_record& r = record_with_pool(1, "C001");
  phy_candidate& pc = r.pool[0];
  pc.a.primary_rule = 1;
  std::snprintf(pc.a.secondary, sizeof pc.a.secondary, "#4B");
  std::snprintf(pc.a.previous_secondary, sizeof pc.a.previous_secondary, "#3");
  ASSERT_EQ(keep_scored_phy(r, 0, 90, nullptr), 1);
  const match_candidate& m = *r.candidates.list[0];
  EXPECT_STREQ(m.primary, "023");
  EXPECT_STREQ(m.secondary, "4B");
  EXPECT_STREQ(m.previous_secondary, "3");
  EXPECT_STREQ(m.unit, "#");
  EXPECT_STREQ(m.carrier_route, "C001");
}

struct CaseCase {
  const char* name;
  const char* in;
  const char* out;
};
// Y follows a space and stays upper case; the N after the apostrophe and the S after the hyphen
// are lowered.
const CaseCase kCases[] = {
    {"words", "NEW YORK", "New York"},
    {"after_punctuation_lowered", "O'NEIL-SMITH", "O'neil-smith"},
    {"empty", "", ""},
};
class ProperCase : public testing::TestWithParam<CaseCase> {};
TEST_P(ProperCase, LowersAfterNonBlank) {
  char text[32];
  std::snprintf(text, sizeof text, "%s", GetParam().in);
  proper_case(text);
  EXPECT_STREQ(text, GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Texts, ProperCase, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

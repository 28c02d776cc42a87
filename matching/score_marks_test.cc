/*
 * Runs the penalty and bonus calls on the calling thread's record and checks the points kept for
 * each mark, the totals, and what a kept candidate takes over. Every test begins with
 * matchtest::cleared_record(), since the record is shared and the clearing calls and flags_set()
 * take no record argument. The later tests score pool records through score_pool_record() and then
 * keep them, so the marks must be set before keep_scored_phy() is called.
 */
#include "matching/score_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cass_log.h"
#include "matching/candidate_eval.h"
#include "matching/match_testing.h"
#include "matching/thread_record.h"

namespace {

struct Charge {
  bool penalty;
  int n;
  int points;
};

// Charges in order, and the points then recorded for one mark.
struct PointsCase {
  // Becomes the test's name suffix, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  std::vector<Charge> charges;
  bool penalty;
  int n;
  int points;
};

const PointsCase kPoints[] = {
    {"OnePenalty", {{true, 42, 5}}, true, 42, 5},
    {"ChargesOfOnePenaltyAddUp", {{true, 5, 3}, {true, 5, 10}}, true, 5, 13},
    {"OtherPenaltiesApart", {{true, 5, 3}, {true, 6, 20}}, true, 5, 3},
    {"PointsHeldAt255", {{true, 71, 200}, {true, 71, 100}}, true, 71, 255},
    {"OneBonus", {{false, 13, 5}}, false, 13, 5},
    {"BonusesApartFromPenalties", {{true, 13, 7}, {false, 13, 5}}, false, 13, 5},
    {"LastBonus", {{false, 15, 2}, {false, 15, 2}}, false, 15, 4},
};

class ScoreMarkPoints : public testing::TestWithParam<PointsCase> {};

TEST_P(ScoreMarkPoints, Recorded) {
  const PointsCase& c = GetParam();
  thread_record& r = matchtest::cleared_record();
  int total = 0;
  for (const Charge& charge : c.charges) {
    if (charge.penalty) {
      charge_penalty(r, charge.n, charge.points);
    } else {
      grant_bonus(r, charge.n, charge.points);
    }
    // Sums the charges of the checked kind over all marks: OtherPenaltiesApart expects 3 points
    // for mark 5 but a total of 23, and PointsHeldAt255 a total of 300.
    if (charge.penalty == c.penalty) total += charge.points;
  }
  const CASS_LOG& log = r.common.cass_log;
  EXPECT_EQ(c.penalty ? log.penalty_points[c.n] : log.bonus_points[c.n], c.points);
  EXPECT_EQ(c.penalty ? log.penalty_total : log.bonus_total, total);  // the totals keep every point
}

INSTANTIATE_TEST_SUITE_P(Charges, ScoreMarkPoints, testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScoreMarks, MarksOutsideTheSetAreIgnored) {
  thread_record& r = matchtest::cleared_record();
  // Valid marks run from 0 to the count less one, so the count itself is the first one outside.
  charge_penalty(r, kCassPenaltyBits, 9);
  charge_penalty(r, -1, 9);
  grant_bonus(r, kCassBonusBits, 9);
  const CASS_LOG& log = r.common.cass_log;
  for (int n = 0; n < kCassPenaltyBits; ++n) EXPECT_EQ(log.penalty_points[n], 0) << n;
  for (int n = 0; n < kCassBonusBits; ++n) EXPECT_EQ(log.bonus_points[n], 0) << n;
}

TEST(ScoreMarks, ClearingTheBitsClearsTheirPoints) {
  thread_record& r = matchtest::cleared_record();
  charge_penalty(r, 42, 5);
  grant_bonus(r, 13, 5);
  penalty_clear();
  bonus_clear();
  EXPECT_EQ(r.common.cass_log.penalty_points[42], 0);
  EXPECT_EQ(r.common.cass_log.bonus_points[13], 0);
}

// A street record of the pool, kept after scoring (candidate_eval.h).
void score_pool_record(thread_record& r, int p, int penalty, int points) {
  r.pool[p] = phy_candidate{};
  r.pool[p].a.record_type[0] = 'S';
  // Marks of the record scored before would otherwise be carried into this one.
  flags_clear();
  penalty_clear();
  flags_set(6);
  charge_penalty(r, penalty, points);
}

TEST(ScoreMarks, AKeptCandidateCarriesThemWithoutALogText) {
  thread_record& r = matchtest::cleared_record();
  score_pool_record(r, 0, 42, 5);
  ASSERT_EQ(keep_scored_phy(r, 0, 95, nullptr), 0);
  const match_candidate& c = r.candidates.items[0];
  EXPECT_STREQ(c.log_text, "");
  // Mark n is bit n % 8 of byte n / 8: flag 6 gives 64 in byte 0, penalty 42 gives 4 in byte 5.
  EXPECT_EQ(c.cass_flags.bytes[0], 1u << 6);
  EXPECT_EQ(c.penalties.bytes[42 / 8], 1u << (42 % 8));
  EXPECT_EQ(c.penalty_points[42], 5);
}

TEST(ScoreMarks, ADuplicateWithABetterRelBringsItsOwn) {
  thread_record& r = matchtest::cleared_record();
  score_pool_record(r, 0, 42, 5);
  ASSERT_EQ(keep_scored_phy(r, 0, 80, nullptr), 0);
  // Differs from the first record in its penalty alone, so it counts as the same candidate; its
  // rel of 90 beats 80 and its marks replace the old ones.
  score_pool_record(r, 1, 5, 3);
  ASSERT_EQ(keep_scored_phy(r, 1, 90, nullptr), 0);
  ASSERT_EQ(r.candidates.counters.count, 1);
  const match_candidate& c = r.candidates.items[0];
  EXPECT_EQ(c.rel, 90);
  EXPECT_EQ(c.penalty_points[42], 0);
  EXPECT_EQ(c.penalty_points[5], 3);
}

}  // namespace

// The level pools: records past the 512 x 512 of a fixed table, and each
// level's first and last place.
#include "presort/core/level_pool.h"

#include <gtest/gtest.h>

#include "presort/core/presort_records.h"

namespace {

// Makes 512 * 512 + 1 = 262145 records, so the last has index 262144 and lands in block 512, slot
// 0, one block past a 512-block table.
TEST(LevelPool, GrowsPastAFixedTable) {
  level_pool<SORT_GROUP> pool;
  const std::size_t records = kPoolBlockRecords * kPoolBlockRecords + 1;
  for (std::size_t i = 0; i < records; ++i) {
    // Only the last record gets the ADC level, so that level's span leads straight to it.
    SORT_GROUP* g = pool.make(i + 1 == records ? LEVEL_AUTO_ADC : LEVEL_AUTO_5DG);
    ASSERT_NE(g, nullptr);
    g->group_number = int32_t(i);
  }
  EXPECT_EQ(pool.size(), records);
  const pool_level_span& adc = pool.level(LEVEL_AUTO_ADC);
  EXPECT_EQ(adc.count, 1u);
  EXPECT_EQ(adc.first.block, kPoolBlockRecords);
  EXPECT_EQ(pool.at(adc.first)->group_number, int32_t(records - 1));
  // After this the records are deleted and the spans reset, so the earlier places and record
  // pointers must not be used again.
  pool.clear();
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(pool.level(LEVEL_AUTO_5DG).count, 0u);
}

// The three CRD records sit at slots 0, 2 and 4 with other levels between them: a span marks the
// first and last record, not an unbroken run, and count can be less than the distance.
TEST(LevelPool, KeepsEachLevelsFirstAndLast) {
  level_pool<PACK> pool;
  const LEVEL order[] = {LEVEL_CRD, LEVEL_AUTO_5DG, LEVEL_CRD, LEVEL_AUTO_3DG, LEVEL_CRD};
  for (LEVEL l : order) {
    PACK* p = pool.make(l);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->level, l);
    EXPECT_EQ(p->total, 0);
  }
  const pool_level_span& crd = pool.level(LEVEL_CRD);
  EXPECT_EQ(crd.count, 3u);
  EXPECT_EQ(crd.first.slot, 0u);
  EXPECT_EQ(crd.last.slot, 4u);
  EXPECT_EQ(pool.level(LEVEL_AUTO_3DG).first.slot, 3u);
  EXPECT_EQ(pool.level(LEVEL_PRS_MADC).count, 0u);
}

// The level table is indexed by level; scheme levels count with their
// plain level and take its barcode digit.
TEST(LevelTable, RowsFollowTheLevelNumbers) {
  for (int i = 0; i < kLevelCount; ++i) {
    const level_info& row = kLevels[i];
    EXPECT_EQ(int(row.level), i) << row.name;
    EXPECT_EQ(kLevels[row.statistics_level].barcode_digit, row.barcode_digit) << row.name;
    if (i >= LEVEL_PRS_5DG) {
      // The PRS rows repeat the AUTO rows 9 places later, so row 12 is compared with row 3.
      EXPECT_STREQ(row.oel, kLevels[i - (LEVEL_PRS_5DG - LEVEL_AUTO_5DG)].oel) << row.name;
    }
  }
  EXPECT_EQ(kLevels[LEVEL_AUTO_5DGS].statistics_level, LEVEL_AUTO_5DG);
  EXPECT_EQ(kLevels[LEVEL_PRS_3DGS].statistics_level, LEVEL_PRS_3DG);
  EXPECT_STREQ(carrier_route_oel(true, true), "***** ECRLOT ** %c-%s");
}

}  // namespace

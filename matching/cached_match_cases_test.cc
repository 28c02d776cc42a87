// The universe's match cases with the lookup cache: a cold pass (every
// lookup a miss) and a warm one (every lookup a hit) report what the
// database alone gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/match_cases_testing.h"
#include "matching/universe_testing.h"
#include "refdata/lookup_cache.h"

namespace {

TEST(CachedMatchCases, ColdAndWarmPassesReportWhatTheDatabaseGives) {
  const universe_test::universe_engine session{match_cases::kServicesButEws};
  const std::vector<match_cases::match_case> cases = match_cases::load();
  ASSERT_FALSE(cases.empty());
  const std::string expected = match_cases::cache_off_reports(cases, session.log());
  ASSERT_FALSE(expected.empty());

  lookup_cache_open(std::size_t{256} << 20);
  EXPECT_EQ(match_cases::all_reports(cases), expected);
  const lookup_cache_counts cold = lookup_cache_report();
  EXPECT_GT(cold.entries, 0);
  EXPECT_EQ(match_cases::all_reports(cases), expected);
  const lookup_cache_counts warm = lookup_cache_report();
  // The warm pass runs no statement that the cold one kept.
  EXPECT_GT(warm.hits, cold.hits);
  EXPECT_EQ(warm.entries, cold.entries);
  EXPECT_EQ(warm.misses - cold.misses, 0u);
}

}  // namespace

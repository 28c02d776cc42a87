// Threads match the universe's match cases at the same time through a
// lookup cache so small that their lookups evict each other all the time,
// and agree with one thread that reads the database alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/match_cases_testing.h"
#include "matching/universe_testing.h"
#include "refdata/lookup_cache.h"

namespace {

TEST(LookupCacheThreads, EightThreadsThroughATinyCacheAgreeWithTheDatabase) {
  const universe_test::universe_engine session{match_cases::kServicesButEws};
  const std::vector<match_cases::match_case> cases = match_cases::load();
  ASSERT_FALSE(cases.empty());
  const std::string expected = match_cases::cache_off_reports(cases, session.log());
  ASSERT_FALSE(expected.empty());
  // 1 KiB a shard: a few entries each, so hits, misses and evictions mix.
  lookup_cache_open(kLookupCacheShards * 1024);
  // Two rounds a thread keep the run short under ThreadSanitizer on 2 cores.
  const std::vector<std::string> failures =
      lastline_test::threads_disagreeing(8, 2, expected, [&] { return match_cases::all_reports(cases); });
  for (std::size_t t = 0; t < failures.size(); ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
  const lookup_cache_counts c = lookup_cache_report();
  EXPECT_GT(c.hits, 0u);
  EXPECT_GT(c.misses, static_cast<std::uint64_t>(c.entries));  // entries were evicted
  EXPECT_LE(c.bytes, c.limit);
}

}  // namespace

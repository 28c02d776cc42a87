// The first lookups of the tables from several threads at once: the index
// and the phonetic keys are built once, and every thread sees them whole.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/pub28_words.h"

namespace {

std::string text(const char* s) { return s == nullptr ? "(none)" : s; }

TEST(XlateConcurrency, FirstLookupsFromManyThreadsAgree) {
  constexpr int kThreads = 8;
  std::vector<std::string> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &results] {
      char kind = 0;
      int length = 0;
      results[t] = text(ams_xlate("BOULEVRD", XLATE_ALL, &kind, &length)) + " " + text(ams_suffix_word("NCK")) +
                   " " + text(ams_directional_word("SO")) + " " + text(ams_xlate("3RD", XLATE_ALL, &kind, &length));
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], "BLVD NECK SOUTH THIRD") << "thread " << t;
}

}  // namespace

/*
 * Four threads write 10000 entries each into one log file, which is then read back line by line to
 * prove that no entry was split and none was lost.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "tests/support/test_support.h"

namespace {

// With the lock on, entries of different threads never interleave.
TEST(LogConcurrency, EntriesNeverInterleave) {
  nuvtest::temp_dir dir;
  const std::string path = dir.file("threads.log");
  NUVLogInit(path.c_str(), "", 0);
  // Has to come before the threads start, because entries are written under the lock just from
  // here on. It also writes the entry that is checked first below.
  NUVLogMultiThread();
  constexpr int kThreads = 4;
  constexpr int kEntries = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEntries; ++i) {
        const std::string text = "thread " + std::to_string(t) + " entry " + std::to_string(i);
        NUVLog("E", text.c_str(), "end");
      }
    });
  }
  // The file is read after all writers have ended, so the count is final.
  for (auto& th : threads) th.join();

  std::istringstream in(nuvtest::read_file(path));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "*** Multi-threaded service activated ***");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "");
  int entries = 0;
  std::vector<int> next(kThreads, 0);
  while (std::getline(in, line)) {
    ASSERT_EQ(line, "*** E ***");
    std::string text, detail, blank;
    ASSERT_TRUE(std::getline(in, text) && std::getline(in, detail) && std::getline(in, blank));
    int t = -1, i = -1;
    // A torn or mixed text line fails here instead of being counted.
    ASSERT_EQ(std::sscanf(text.c_str(), "thread %d entry %d", &t, &i), 2) << text;
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(i, next[t]++);  // each thread's entries stay in its order
    EXPECT_EQ(detail, "end");
    EXPECT_EQ(blank, "");
    ++entries;
  }
  EXPECT_EQ(entries, kThreads * kEntries);
}

}  // namespace

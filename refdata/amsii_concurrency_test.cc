// Server threads each connect and query on their own connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "refdata/amsii_connect.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_test_support.h"

namespace {

TEST(AmsiiThreads, EachThreadQueriesOnItsOwnConnection) {
  amsii_test::amsii_env env(amsii_test::kTestUniverseDatabase);
  NUVLogMultiThread();
  amsii_store_server(env.db().host, static_cast<int>(env.db().port));
  constexpr int kThreads = 8;
  // Sized before the threads start and never resized, so each thread can append to its own element
  // without a lock.
  std::vector<std::string> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&results, t] {
      // A thread that fails just returns; its result then has fewer than 20 line ends and the
      // check after the joins reports it.
      if (connect_ams_db_thread() != 0) return;
      for (int i = 0; i < 20; ++i) {
        int rows = 0;
        // The key runs from 1 to 11, shifted by thread, and each query must return exactly one
        // row.
        if (amsii_statement("SELECT zp5 FROM zp5_0 WHERE apz = %d", 1 + (t + i) % 11) < 0) return;
        results[t] += FetchAMSII("fx()", &rows, nullptr, 0);
      }
      (void)close_ams_db();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::count(results[t].begin(), results[t].end(), '\n'), 20) << "thread " << t << env.log();
  }
}

}  // namespace

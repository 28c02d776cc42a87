// The counters while the server runs: pool threads count into their own
// slots while other threads write the merge file (the 3553 command), and
// the save at stop finds every count.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "server/ps3553.h"
#include "server/ps3553_merge_file.h"
#include "server/ps3553_test_support.h"
#include "server/server_state.h"

namespace {

using ps3553_test::pool_server;
using ps3553_test::scratch_amsii;

TEST(Ps3553Concurrency, CommandsWriteWholeFilesWhileSlotsCountAndTheStopLosesNone) {
  scratch_amsii db;
  ASSERT_TRUE(db.ready());
  constexpr int kCounters = 4;
  constexpr int kWriters = 2;
  constexpr int kRequests = 2000;
  constexpr int kFiles = 40;
  auto server = pool_server(kCounters + kWriters, 0);
  ASSERT_EQ(read_3553(server->counters), kRead3553Ok) << db.log();

  std::vector<std::thread> threads;
  for (int t = 0; t < kCounters; ++t) {
    threads.emplace_back([&server, t] {
      for (int i = 0; i < kRequests; ++i) ps3553_count(server->pool[t]->counters, 'S', 3, "3", "", false);
    });
  }
  std::vector<int> torn(kWriters, 0);
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kFiles; ++i) {
        if (prepare_3553(*server, false) != 0 || db.merge_fields().size() != 29) ++torn[w];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(torn[w], 0) << "writer " << w << "\n" << db.log();

  ASSERT_EQ(save_3553(*server), kSave3553Ok) << db.log();
  const std::string total = std::to_string(kCounters * kRequests);
  EXPECT_EQ(ps3553_test::admin_rows("SELECT CNT, DPV FROM " + db.table()), total + "\t" + total + "\t\n");
}

}  // namespace

// Lookups from several threads at once, in memory mode and in file mode:
// each thread has its own block cache and file reads name their own
// offset, so every thread gets the answers of a lone thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "refdata/elot.h"
#include "refdata/elot_writer.h"
#include "refdata/zip4_scan.h"
#include "refdata/zip4_test_blocks.h"
#include "refdata/zip4_test_files.h"

namespace {

using namespace zip4test;

// The add-ons found for every number 1 to 300 in every block, in order.
std::string answers(const std::vector<int32_t>& offsets, int start) {
  std::string t;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const int32_t at = offsets[(i + static_cast<std::size_t>(start)) % offsets.size()];
    zip4_query q;
    q.state_key = 0;
    q.offset = at;
    q.entries.resize(1);
    for (int n = 1; n <= 300; n += 3) {
      zip4_make_entry(std::to_string(n), &q.entries[0]);
      bool separator;
      int hits;
      t += std::to_string(at) + ":" + std::to_string(Zip4RangeLookup(&q, &separator, &hits));
      for (int h = 0; h < q.entries[0].hit_count; ++h) t += std::string(" ") + q.entries[0].hits[h].addon;
      t += "\n";
    }
  }
  return t;
}

class Zip4Threads : public zip4_file_test, public testing::WithParamInterface<bool> {};

TEST_P(Zip4Threads, EveryThreadGetsTheAnswersOfALoneThread) {
  std::vector<int32_t> offsets;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const test_block b = generated_block(seed, static_cast<int>(seed % 4), 20);
    offsets.push_back(add(b.kind, b.records));
  }
  open(GetParam());
  // Each thread walks the blocks from its own start, so the threads read
  // different blocks at the same time; the answers are compared in order.
  std::vector<std::string> alone(4);
  for (int t = 0; t < 4; ++t) alone[t] = answers(offsets, t * 3);
  std::vector<std::string> together(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { together[t] = answers(offsets, t * 3); });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(together[t], alone[t]) << "thread " << t;
}

INSTANTIATE_TEST_SUITE_P(Modes, Zip4Threads, testing::Values(true, false),
                         [](const auto& i) { return std::string(i.param ? "Memory" : "File"); });

TEST(ElotThreads, EachThreadDecodesIntoItsOwnTable) {
  nuvtest::temp_dir dir;
  std::vector<elot_route> routes;
  for (int r = 1; r <= 20; ++r) {
    elot_route route{12345, 'C', r, {}};
    for (int a = 0; a < 50; ++a) route.entries.push_back({a * 10, a * 10, 0, 99, r * 100 + a, 'A'});
    routes.push_back(route);
  }
  std::string error;
  ASSERT_TRUE(elot_write_section(dir.file("ML0124.Z12"), routes, &error)) << error;
  uint8_t served[100] = {};
  served[12] = 1;
  ASSERT_EQ(openelot(dir.path().c_str(), "0124", std::span<const uint8_t, 100>(served)), 0);
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        const int r = 1 + (round + t * 5) % 20;
        char route[8], addon[8], expected[8];
        std::snprintf(route, sizeof route, "C%03d", r);
        std::snprintf(addon, sizeof addon, "%04d", (round % 50) * 10);
        std::snprintf(expected, sizeof expected, "A%04d", r * 100 + round % 50);
        if (std::string(elot_code("12345", route, addon, "07")) != expected) ++wrong[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_EQ(elot_free(), 0);
}

}  // namespace

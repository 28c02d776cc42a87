// Each thread has its own CASS log record and note pools; the line options
// are shared and change while other threads build lines.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/address_lines.h"
#include "common/cass_log.h"
#include "common/cass_log_report.h"
#include "common/note_pool.h"
#include "common/thread_context.h"

namespace {

TEST(CassLogThreads, RecordsAndPoolsArePerThread) {
  constexpr int kThreads = 6;
  std::vector<std::string> texts(kThreads);
  std::vector<std::string> notes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes just texts[t] and notes[t], and both vectors are sized before the threads
    // start, so no lock is needed; t is copied because the loop changes it.
    threads.emplace_back([t, &texts, &notes] {
      for (int round = 0; round < 200; ++round) {
        flags_clear();
        penalty_clear();
        bonus_clear();
        casslog_reset();
        flags_set(t);
        penalty_set(10 + t);
        // The count differs by thread, so the token parts have different lengths: t = 3 gives 2 *
        // (3 + 4) = 14 digits.
        thread_common_context().input_token_count = static_cast<std::uint8_t>(t);
        char text[128];
        casslog_text(text, sizeof text, nullptr, t, 0);
        texts[t] = text;
        note_slot slot = note_pool1(true);
        note_slot_set(slot, "THREAD " + std::to_string(t));
        // The pool's text position lies behind the stored note. "THREAD " has 7 characters and the
        // NUL is one more, so for t = 3 stepping back 1 + 8 = 9 bytes reaches the start of the
        // note.
        notes[t] = note_pool1(false).text - (std::to_string(t).size() + 8);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    std::vector<char> report(kCassReportSize);
    ASSERT_EQ(ams_cass_log((texts[t] + "<<>>").c_str(), report.data(), report.size()), 1);
    const std::string r = report.data();
    // The name stands directly between its heading and the next one, so a flag set by another
    // thread would break the match.
    EXPECT_NE(r.find(std::string("FLAGS:\t") + cass_flag_name(t) + "\n\nPENALTIES"), std::string::npos) << r;
    EXPECT_NE(r.find(std::string("):") + cass_penalty_name(10 + t) + "\n\nBONUSES"), std::string::npos) << r;
    EXPECT_EQ(notes[t], "THREAD " + std::to_string(t));
  }
}

TEST(LineOptionsThreads, ChangeWhileLinesAreBuilt) {
  std::atomic<bool> stop{false};
  std::thread setter([&stop] {
    for (int i = 0; !stop.load(); ++i) ams_aux_ctrl(i % 2 == 0 ? 24 : 26);
  });
  std::vector<std::thread> builders;
  for (int t = 0; t < 4; ++t) {
    builders.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        address_line_area area;
        ams_line_set(area, "S", "", "", "", "1", "", "MAIN", "ST", "", "", "", "", "7", "IL", 2, 0);
        const std::string one = area.one;
        const std::string two = area.two;
        // Mode 0 puts the PMB on its own line, mode 2 on the delivery line.
        const bool own = one == "1 MAIN ST" && two == "PMB 7";
        const bool joined = one == "1 MAIN ST PMB 7" && two.empty();
        ASSERT_TRUE(own || joined) << one << "|" << two;
      }
    });
  }
  // The builders are joined before stop is set, so the options keep changing until the last line
  // is built.
  for (std::thread& b : builders) b.join();
  stop.store(true);
  setter.join();
  // The options outlive this test, so they are put back for later tests.
  ams_aux_ctrl(kLineOptionsDefault);
}

}  // namespace

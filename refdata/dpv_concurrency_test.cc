// DPV, RDI and LACSLink lookups from several threads at once, in memory
// mode and in file mode: each thread keeps its own section and digest
// chain, and file reads name their own offset, so every thread gets the
// answers of a lone thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "refdata/dpv_interface.h"
#include "refdata/dpv_test_files.h"
#include "refdata/lacs_lookup.h"
#include "refdata/lacs_test_files.h"
#include "refdata/rdi.h"
#include "refdata/rdi_writer.h"

namespace {

// Every lookup of the small universes, from a start that differs by
// thread, as one text.
std::string answers(int start) {
  static const char* const primaries[] = {"100", "101", "102", "104", "106", "108", "0123", "500"};
  static const char* const zips[] = {"12345", "13345", "12345"};
  const lacs_data_set lacs = lacstest::small_universe();
  std::string t;
  for (int i = 0; i < 48; ++i) {
    const int k = (i + start) % 48;
    const char* primary = primaries[k % 8];
    t +=
        std::to_string(dpv_interface("S", "", zips[k % 3], k % 2 ? "1234" : "2001", primary, "", "", "", false, false));
    t += rdi_lookup("12345", k % 2 ? "1234" : "2001", "05") ? "R" : "B";
    const lacs_index_line& l = lacs.lines[static_cast<std::size_t>(k) % lacs.lines.size()];
    if (lax_set_key(l.zip, l.line) == 0 && lax_sha_hsl() == kLaxKnown) t += thread_lax_state().found_key;
    t += "\n";
  }
  return t;
}

class RestrictedThreads : public dpvtest::dpv_file_test, public testing::WithParamInterface<bool> {};

TEST_P(RestrictedThreads, EveryThreadGetsTheAnswersOfALoneThread) {
  const bool memory_mode = GetParam();
  write(dpvtest::small_universe());
  ASSERT_EQ(open(memory_mode), 0) << log();
  std::string error;
  ASSERT_TRUE(rdi_write_files(dir_.path(), {{"123451234", ""}}, &error)) << error;
  ASSERT_EQ(rdi_open(dir_.path().c_str(), dpvtest::kVersion), 0) << log();
  std::filesystem::create_directories(dir_.file("lacs"));
  ASSERT_TRUE(lacs_write_files(dir_.file("lacs"), lacstest::small_universe(), &error)) << error;
  ASSERT_EQ(lax_hsl_open(dir_.path().c_str(), dpvtest::kVersion, memory_mode), 0) << log();

  std::vector<std::string> alone(4);
  for (int t = 0; t < 4; ++t) alone[t] = answers(t * 7);
  std::vector<std::string> together(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) together[t] = answers(t * 7);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(together[t], alone[t]) << "thread " << t;
  lax_close();
  rdi_close();
}

INSTANTIATE_TEST_SUITE_P(Modes, RestrictedThreads, testing::Values(true, false),
                         [](const auto& i) { return std::string(i.param ? "Memory" : "File"); });

}  // namespace

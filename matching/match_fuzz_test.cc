// Random and oversized input through match_address: every table of the
// record stays within its bounds, whatever the address holds.
#include <gtest/gtest.h>

#include <string>

#include "matching/fuzz_testing.h"
#include "matching/match_entry.h"
#include "matching/thread_record.h"

namespace {

using fuzztest::Fuzz;
using fuzztest::kWordCount;
using fuzztest::kWords;

// The bounds of every table the analysis writes, and nothing decided by a
// search.
void expect_bounded(const thread_record& r) {
  ASSERT_NO_FATAL_FAILURE(fuzztest::expect_analysis_bounded(r));
  ASSERT_TRUE(r.words.observation <= OBS_CALL_NUV_SUPPORT || r.words.observation == OBS_NONE);
  ASSERT_EQ(r.words.chosen, CHOSEN_STOPPED);  // no search ran
}

TEST(MatchFuzz, HundredThousandRandomAddresses) {
  Fuzz fuzz(20240611);
  for (int i = 0; i < 100000; ++i) {
    std::string address;
    std::string name;
    switch (i % 4) {
      case 0:
        address = fuzz.random_bytes(fuzz.below(300));
        break;
      case 1:
        address = fuzz.random_address(40);
        break;
      case 2:
        address = fuzz.random_address(12) + "\n" + fuzz.random_address(3) + " PR 00926";
        name = fuzz.random_address(6);
        break;
      default:
        address = fuzz.random_address(20) + "\nAPO " + (i % 8 == 3 ? "AE" : "NY") + " 09001";
        name = fuzz.random_bytes(fuzz.below(40));
        break;
    }
    SCOPED_TRACE(i);
    match_address(address.data(), name.empty() ? nullptr : name.data(), nullptr);
    expect_bounded(*current_record());
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(MatchFuzz, LinesOfAThousandWords) {
  Fuzz fuzz(7);
  for (int round = 0; round < 20; ++round) {
    std::string address;
    const int lines = 1 + round % 6;
    int words = 0;
    for (int l = 0; l < lines; ++l) {
      for (int w = 0; w < 1000; ++w, ++words) address += std::string(kWords[fuzz.below(kWordCount)]) + " ";
      address += "\n";
    }
    address += "ANYTOWN NY 12345";
    words += 3;
    SCOPED_TRACE(round);
    match_address(address.data(), nullptr, nullptr);
    const thread_record& r = *current_record();
    expect_bounded(r);
    EXPECT_EQ(r.analysis.token_count, MAX_TOKENS);
    // The four stored lines keep their words; the joined fourth line counts
    // its words beyond the table too.
    EXPECT_GE(r.analysis.cuts.words, 1000 - MAX_TOKENS);
  }
}

TEST(MatchFuzz, OneLineOfAThousandWordsEndingInALastLine) {
  std::string address;
  for (int w = 0; w < 1000; ++w) address += "MAIN ";
  address += "ANYTOWN NY 12345";
  match_address(address.data(), nullptr, nullptr);
  const thread_record& r = *current_record();
  expect_bounded(r);
  EXPECT_EQ(r.analysis.token_count, MAX_TOKENS);
  EXPECT_EQ(r.analysis.cuts.words, 1003 - MAX_TOKENS);
  // The ZIP did not fit in the table: the address has no ZIP.
  EXPECT_EQ(r.analysis.zip_token, -1);
  EXPECT_EQ(r.lastline.zip_found, 0);
}

}  // namespace

// Token usage of the ZIP contexts: cleared, saved per city group, restored.
#include "matching/usage_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/thread_record.h"

namespace {

struct rows_case {
  const char* name;
  int group;
  bool kept; // pass 2 gets back the usage pass 1 left
};

const rows_case kCases[] = {
    {"FirstGroup", 0, true},
    {"ThirdGroup", 2, true},
    {"LastRow", SAVED_USAGE_ROWS - 1, true},
    {"PastTheRowsSearchedCleared", SAVED_USAGE_ROWS, false},
    {"FarPastTheRows", 63, false},
};

class UsageRows : public testing::TestWithParam<rows_case> {};

// Each group's pass-1 usage comes back in pass 2; a locked token keeps its
// own; a group without a row is counted and gets cleared usage, leaving
// the other rows alone.
TEST_P(UsageRows, SavedAfterPassOneRestoredForPassTwo) {
  const rows_case& c = GetParam();
  thread_record& r = *current_record();
  reset_address(r);
  r.analysis.delivery_last = 3;
  r.search.usage[1].lock = 1;
  r.search.usage[1].value = 9;
  for (int t = 0; t < SAVED_USAGE_ROWS; ++t) {
    r.search.usage[0].value = static_cast<std::uint8_t>(100 + t);
    save_token_usage(r, t);
  }
  r.search.usage[0].value = 7;
  r.search.usage[2].value = 8;
  save_token_usage(r, c.group);
  clear_token_usage(r);
  EXPECT_EQ(r.search.usage[0].value, 0);
  EXPECT_EQ(r.search.usage[1].value, 9);
  r.search.usage[0].value = 55;
  restore_token_usage(r, c.group);
  EXPECT_EQ(r.search.usage[0].value, c.kept ? 7 : 0);
  EXPECT_EQ(r.search.usage[2].value, c.kept ? 8 : 0);
  EXPECT_EQ(r.search.usage[1].value, 9);
  EXPECT_EQ(r.search.counts.unsaved_groups, c.kept ? 0 : 1);
  restore_token_usage(r, 1); // no other group's row was overwritten
  EXPECT_EQ(r.search.usage[0].value, c.group == 1 ? 7 : 101);
}

INSTANTIATE_TEST_SUITE_P(Groups, UsageRows, testing::ValuesIn(kCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

} // namespace

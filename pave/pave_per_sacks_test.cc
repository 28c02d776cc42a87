// The small-bundle check of Periodicals flats sacks.
#include "pave/pave_per_sacks.h"

#include <gtest/gtest.h>

#include <string>

#include "pave/pave_test_support.h"

namespace {

using pave_testing::pave_root;
using pave_testing::test_run;

TEST(PavePerSacks, SmallBundleIsAnOmxSplitOnlyWhenItsGroupWasPartlyCollected) {
  pave_root root;
  auto run = test_run(root, kClassPeriodicals, kShapeFlat);
  run->limits.package_size = 6;
  grouping_engine engine(kPavePolicy, destination_keys{}, engine_settings{});
  PIECE piece;
  piece.next = nullptr;
  // Group 1: one record collected for the origin mixed ADC level, one not; group 2: none collected.
  SORT_GROUP* a = engine.add_group("add_group()", &piece, &piece, 1, 1, 1, LEVEL_AUTO_ADC, 0);
  SORT_GROUP* b = engine.add_group("add_group()", &piece, &piece, 1, 2, 1, LEVEL_AUTO_ADC, 0);
  ASSERT_NE(engine.add_group("add_group()", &piece, &piece, 2, 1, 1, LEVEL_AUTO_ADC, 0), nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->collected = 1;
  struct {
    int32_t group, bundle;
    int result;
    const char* log;
  } const cases[] = {
      {1, 4, -1, "OMX Split bundle=4 sack=3 running_total=90"},
      {2, 5, -1, "ERROR small-bundle=5 sack=3 running_total=90"},
      {2, 0, 0, nullptr},  // nothing of the package in this sack
      {2, 6, 0, nullptr},  // a full bundle
  };
  for (const auto& c : cases) {
    const std::string before = root.log();
    EXPECT_EQ(pave::per_bundle_check(engine, *run, c.group, c.bundle, 3, 90), c.result) << c.bundle;
    const std::string added = root.log().substr(before.size());
    if (c.log != nullptr) {
      EXPECT_NE(added.find(c.log), std::string::npos) << added;
    } else {
      EXPECT_EQ(added, "") << c.bundle;
    }
  }
}

}  // namespace

// The residual step over a grouped level: what is left in groups of the
// kind and what was never grouped goes into new groups of the mixed level
// under one run number, each logged under "Residual".
#include "presort/core/residual_groups.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "presort/core/grouping_test_lists.h"

namespace {

using grouping_testing::group_zips;
using grouping_testing::piece_set;
using grouping_testing::test_lists;

const group_level kFiveDigit = {"Group_TEST()",         "add_test_group", piece_key_kind::five_digit_scheme_letters,
                                split_rule::by_zip5,    LEVEL_AUTO_5DG,   LEVEL_AUTO_5DGS,
                                true};

struct residual_case {
  const char* name;
  int placed;                          // pieces of the 20001 group placed before the step
  std::vector<const char*> stray;      // ZIP5s of pieces too few for a group of their own
  std::vector<std::vector<std::string>> made;  // the residual groups' ZIP5s, in order
  std::vector<const char*> logged;     // "Residual" texts, in order
};

// Groups 20001 (run 1) and 30001 (run 2, placed whole) of four pieces each.
const residual_case kCases[] = {
    {"nothing_left", 4, {}, {}, {}},
    {"group_rest", 1, {}, {{"20001", "20001", "20001"}}, {"3 pieces of level 3 group 1 (20001) go to level 11 group 3"}},
    {"never_grouped", 4, {"40001", "50001"}, {{"40001", "50001"}},
     {"2 pieces never grouped (first 40001) go to level 11 group 3"}},
    {"both", 2, {"40001"}, {{"20001", "20001"}, {"40001"}},
     {"2 pieces of level 3 group 1 (20001) go to level 11 group 3",
      "1 pieces never grouped (first 40001) go to level 11 group 3"}},
};

class ResidualStep : public grouping_testing::logged_test, public testing::WithParamInterface<residual_case> {
 protected:
  test_lists lists_;
  piece_set pieces_;
};

TEST_P(ResidualStep, LeftAndNeverGroupedPiecesGoToTheMixedLevel) {
  const residual_case& c = GetParam();
  pieces_.add({"20001", "20001", "20001", "20001", "30001", "30001", "30001", "30001"});
  pieces_.add(c.stray);
  engine_settings settings;
  settings.package_size = 4;
  settings.container_maximum = 500;
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings);
  ASSERT_EQ(build_groups(engine, pieces_.tree(), kFiveDigit, nullptr), 2);
  // The builder placed c.placed pieces of 20001 and all of 30001.
  SORT_GROUP& first = *engine.groups().at({0, 0});
  SORT_GROUP& second = *engine.groups().at({0, 1});
  ASSERT_EQ(first.first->zip5, std::string("20001"));
  for (int i = 0; i < c.placed; ++i) first.current = first.current->next;
  first.remaining -= c.placed;
  second.remaining = 0;
  second.current = nullptr;

  std::vector<SORT_GROUP*> made;
  ASSERT_TRUE(make_residual_groups(engine, pieces_.tree(), true, LEVEL_AUTO_MADC, "add_test_residual", &made));
  ASSERT_EQ(made.size(), c.made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(group_zips(*made[i]), c.made[i]) << i;
    EXPECT_EQ(made[i]->level, LEVEL_AUTO_MADC);
    EXPECT_EQ(made[i]->group_number, 3);  // one new run number for all
    EXPECT_EQ(made[i]->sequence, int32_t(i) + 1);
    EXPECT_EQ(made[i]->remaining, int32_t(c.made[i].size()));
  }
  EXPECT_EQ(first.remaining, 0) << "the rest moved to the residual group";
  EXPECT_EQ(pieces_.ungrouped(), 0) << "every piece is in a group";
  std::string want;
  for (const char* text : c.logged) want += std::string("*** Residual ***\n") + text + "\n";
  std::string got;
  std::istringstream in(log());
  for (std::string line; std::getline(in, line);) {
    std::string text;
    if (line == "*** Residual ***" && std::getline(in, text)) got += line + "\n" + text + "\n";
  }
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResidualStep, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The non-automation step leaves automation groups alone.
TEST_F(ResidualStep, OtherKindIsLeftAlone) {
  pieces_.add({"20001", "20001", "20001", "20001"});
  engine_settings settings;
  settings.package_size = 4;
  settings.container_maximum = 500;
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings);
  ASSERT_EQ(build_groups(engine, pieces_.tree(), kFiveDigit, nullptr), 1);
  std::vector<SORT_GROUP*> made;
  ASSERT_TRUE(make_residual_groups(engine, nullptr, false, LEVEL_PRS_MADC, "add_test_residual", &made));
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(engine.groups().at({0, 0})->remaining, 4);
  EXPECT_EQ(log().find("Residual"), std::string::npos);
}

}  // namespace

// The windows of a military unit name.
#include "matching/military_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct window_case {
  const char* name;
  int delivery_last;
  int box;
  bool marker;
  int count;
  military_window first;
  military_window second;
};
constexpr window_case kWindows[] = {
    // UNIT 2050 BOX 4190
    {"UnitBeforeBoxWord", 3, 3, true, 1, {0, 1}, {}},
    // UNIT 2050 #4190
    {"UnitBeforeJoinedNumber", 2, 2, false, 1, {0, 1}, {}},
    // USS GEORGE WASHINGTON
    {"ShipWithoutBox", 2, -1, false, 2, {0, 2}, {1, 2}},
    // UNIT 2050 UNIT 2051 BOX 7: the whole name, then its last two tokens
    {"LongNameThenLastTwo", 5, 5, true, 2, {0, 3}, {2, 3}},
    // BOX 7: no name before the marker
    {"NoNameBeforeTheBox", 1, 1, true, 0, {}, {}},
};

class MilitaryWindows : public testing::TestWithParam<window_case> {};

TEST_P(MilitaryWindows, TriesTheNameBeforeTheBox) {
  const window_case& c = GetParam();
  military_window out[2];
  ASSERT_EQ(military_windows(c.delivery_last, c.box, c.marker, out), c.count);
  if (c.count >= 1) {
    EXPECT_EQ(out[0].first, c.first.first);
    EXPECT_EQ(out[0].last, c.first.last);
  }
  if (c.count >= 2) {
    EXPECT_EQ(out[1].first, c.second.first);
    EXPECT_EQ(out[1].last, c.second.last);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, MilitaryWindows, testing::ValuesIn(kWindows),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

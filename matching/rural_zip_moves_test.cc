// The rural ZIP moves: the rows a lookup admits and the list they fill,
// from rows made here and from the test universe (RR 9 of 12699, boxes
// 1-999, moved to 12601).
#include "matching/rural_zip_moves.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/strategy_testing.h"
#include "matching/street_zip_moves.h"
#include "matching/thread_record.h"
#include "matching/universe_testing.h"

namespace {

// Rows of the moves of a route to 12601, each a range of its own from 1
// (those of the first `holding` rows hold box 10, the others not).
std::string move_rows(int rows, int holding) {
  std::string text;
  for (int i = 0; i < rows; ++i) {
    text += "12601\tB\t" + std::to_string(i < holding ? 1 : 11) + '\t' + std::to_string(100 + i) + "\r\n";
  }
  return text;
}

struct rows_case {
  const char* name;
  int rows;
  int holding;
  int entries;
};
const rows_case kRows[] = {
    {"All127RowsHoldingTheBox", ZIP_MOVE_ROWS_MAX, ZIP_MOVE_ROWS_MAX, ZIP_MOVE_ROWS_MAX},
    {"127RowsFilteredByTheRange", ZIP_MOVE_ROWS_MAX, 3, 3},
    {"128RowsAreRefused", ZIP_MOVE_ROWS_MAX + 1, ZIP_MOVE_ROWS_MAX + 1, 0},
};

class RuralZipMoveRows : public testing::TestWithParam<rows_case> {};

TEST_P(RuralZipMoveRows, FillTheListWithTheMovesOfTheBox) {
  const rows_case& c = GetParam();
  thread_record& r = *current_record();
  const std::string rows = move_rows(c.rows, c.holding);
  const int n = rural_zip_move_entries(r, rows.c_str(), c.rows, "RR 9", "10");
  EXPECT_EQ(n, c.entries);
  EXPECT_EQ(r.search.counts.rural_moves, n);
  for (int i = 0; i < n; ++i) {
    EXPECT_STREQ(r.search.rural_zip_moves[i].zip, "12601");
    EXPECT_STREQ(r.search.rural_zip_moves[i].street, "RR 9");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RuralZipMoveRows, testing::ValuesIn(kRows),
                         [](const auto& i) { return std::string(i.param.name); });

struct lookup_case {
  const char* name;
  const char* box;
  int entries;
};
constexpr lookup_case kLookups[] = {
    {"BoxInTheRange", "5", 1},
    {"BoxPastTheRange", "1000", 0},
};

class RuralZipMoveLookup : public testing::TestWithParam<lookup_case> {
 protected:
  universe_test::universe_engine session_;
};

TEST_P(RuralZipMoveLookup, FindsTheMovesFromTheContextZip) {
  const lookup_case& c = GetParam();
  const int entries = strategy_test::in_first_context("RR 9 BOX 5::POUGHKEEPSIE NY 12699", [&](thread_record& r) {
    EXPECT_STREQ(context_zip_text(r), "12699");
    const int n = query_rural_zip_move(r, "RR 9", c.box);
    if (n > 0) {
      EXPECT_STREQ(r.search.rural_zip_moves[0].zip, "12601");
    }
    return n;
  });
  EXPECT_EQ(entries, c.entries) << session_.log();
  EXPECT_EQ(current_record()->data_failure, 0);
}

INSTANTIATE_TEST_SUITE_P(Universe, RuralZipMoveLookup, testing::ValuesIn(kLookups),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

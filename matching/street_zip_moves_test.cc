// The street ZIP moves of a private universe: the rows a lookup admits, the
// list they fill, and the strategy going on without them.
#include "matching/street_zip_moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/match_testing.h"
#include "matching/street_searches.h"
#include "matching/strategy_testing.h"
#include "matching/thread_record.h"

namespace {

// MAIN ST of 10001 moved to 10002 in `rows` rows, each a range of its own
// from 1 (those of `holding` rows hold the number 10, the others not).
universe moves_universe(int rows, int holding) {
  universe u = amsii_test::small_universe();
  u_zip z = u.states[0].zips[0];
  z.zip = "10002";
  u.states[0].zips.push_back(z);
  for (int i = 0; i < rows; ++i) {
    const int low = i < holding ? 1 : 11;
    u.states[0].zip_moves.push_back(
        u_zip_move{"10001", u_street_name{"", "MAIN", "ST", ""}, "10002", std::to_string(low),
                   std::to_string(100 + i), "B"});
  }
  return u;
}

struct MovesCase {
  const char* name;
  int rows;
  int holding;
  int entries;
  bool refused;  // logged "Too Many ZipMOVE records"
};

const MovesCase kMovesCases[] = {
    {"AllOf127RowsAreKept", ZIP_MOVE_ROWS_MAX, ZIP_MOVE_ROWS_MAX, ZIP_MOVE_ROWS_MAX, false},
    {"RowsNotHoldingTheNumberAreLeftOut", 5, 2, 2, false},
    {"128RowsAreRefused", ZIP_MOVE_ROWS_MAX + 1, ZIP_MOVE_ROWS_MAX + 1, 0, true},
};

class StreetZipMoves : public testing::TestWithParam<MovesCase> {};

TEST_P(StreetZipMoves, FillTheListWithTheMovesOfTheNumber) {
  const MovesCase& c = GetParam();
  const strategy_test::private_universe db(moves_universe(c.rows, c.holding));
  const int entries = strategy_test::in_first_context("10 MAIN ST::NEW YORK NY 10001", [&](thread_record& r) {
    const int n = Pub28ExecuteZipMove(r);
    EXPECT_EQ(r.search.counts.street_moves, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_STREQ(r.search.street_zip_moves[i].zip, "10002");
      EXPECT_STREQ(r.search.street_zip_moves[i].street, "MAIN");
    }
    return n;
  });
  EXPECT_EQ(entries, c.entries) << db.log();
  EXPECT_EQ(db.log().find("Too Many ZipMOVE records") != std::string::npos, c.refused) << db.log();
  EXPECT_EQ(current_record()->data_failure, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, StreetZipMoves, testing::ValuesIn(kMovesCases),
                         [](const auto& i) { return std::string(i.param.name); });

// With the moves refused the strategy goes on: the key search still finds
// MAIN ST in its own ZIP.
TEST(StreetZipMovesRefused, TheStrategyGoesOn) {
  const strategy_test::private_universe db(moves_universe(ZIP_MOVE_ROWS_MAX + 1, ZIP_MOVE_ROWS_MAX + 1));
  const thread_record& r = matchtest::match("10 MAIN ST::NEW YORK NY 10001");
  ASSERT_NE(db.log().find("Too Many ZipMOVE records"), std::string::npos) << db.log();
  ASSERT_GE(r.pool_state.used, 1) << db.log();
  EXPECT_STREQ(r.pool[0].a.street, "MAIN");
  EXPECT_STREQ(r.pool[0].zip, "10001");
  EXPECT_EQ(r.search.counts.street_moves, 0);
}

}  // namespace

// The contexts the street search is asked for: ZIP text and pass kind.
thread_local std::vector<std::string> searched;

int recording_search(thread_record& r, int pass) {
  searched.push_back(std::string(context_zip_text(r)) + " kind " + std::to_string(r.words.pass_kind));
  return street_context_search(r, pass);
}

// 127 moves to one ZIP: after each search of the address's ZIP that ZIP
// is searched once, as a moved ZIP.
TEST(StreetZipMovesSearch, OneSearchOfAZipListedManyTimes) {
  const strategy_test::private_universe db(moves_universe(ZIP_MOVE_ROWS_MAX, ZIP_MOVE_ROWS_MAX));
  searched.clear();
  install_street_search(&recording_search);
  (void)matchtest::match("10 MAIN ST::NEW YORK NY 10001");
  install_street_search(nullptr);
  EXPECT_EQ(searched, (std::vector<std::string>{"10001 kind 0", "10002 kind 1", "10001 kind 0", "10002 kind 1"}))
      << db.log();
}

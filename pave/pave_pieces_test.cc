// Loading the pieces of a list's stage table and writing the presort back
// into it, on the test database.
#include "pave/pave_pieces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/config.h"
#include "pave/pave_test_support.h"
#include "pave/pave_upd_list.h"
#include "presort/core/imb_code.h"

namespace {

using pave_testing::PaveDbTest;
using pave_testing::stage_row;
using pave_testing::test_run;

// Each test fills the stage table with insert or insert_coded, builds a run and checks the rows as
// text or through the log. Tests that load pieces end with fini, which frees them.
class PavePieces : public PaveDbTest {
 protected:
  // A run of `cls` with its tracking record and the list's pieces, linked
  // in order into *pieces.
  std::unique_ptr<pave::pave_run> loaded_run(mail_class cls, int count, std::vector<PIECE*>* pieces) {
    auto run = test_run(*root_, cls, kShapeLetter);
    // The tracking base comes before the load because UpdList writes digits derived from it. These
    // checks are EXPECTs since a gtest ASSERT cannot stand in a function that returns a value;
    // callers check the size of *pieces before they index it.
    EXPECT_EQ(pave::imb_base_record(*run), 0);
    EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, ""), count);
    *pieces = pave::link_pieces(*run);
    return run;
  }
  // Returns the apk values in tree order, since offset holds the row's key.
  std::vector<int64_t> keys(pave::pave_run& run) {
    std::vector<int64_t> order;
    for (const PIECE* p : pave::link_pieces(run)) order.push_back(p->offset);
    return order;
  }
};

TEST_F(PavePieces, WhereClauseLoadsCodedRowsOnly) {
  insert({{1, "****"}, {2, "**"}, {3, "***"}, {4, "****", "1220"}, {5, "****", "ABCDE"}, {6, "", "12203"}});
  exec("UPDATE stgi1001 SET f7='stale'");
  auto run = test_run(*root_, kClassFirstClass, kShapeLetter);
  // Row 6 falls outside the clause, and row 2 fails on erc because two stars are not three. Rows 4
  // and 5 fail on the ZIP; only they are counted in the log line, hence the 2 there.
  EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, "WHERE apk<6"), 2);
  EXPECT_EQ(keys(*run), (std::vector<int64_t>{1, 3}));
  EXPECT_NE(log().find("2 rows without a 5-digit ZIP not loaded"), std::string::npos) << log();
  EXPECT_EQ(f7(1), "stale");  // too few pieces for a run: the earlier sequences stay
  pave::free_pieces(*run);
  EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, ""), 4);  // without a clause every row with a ZIP
  // Row 2 now counts despite its erc. Row 6 leads because 12203 sorts before the ZIP of the
  // others, which then follow by record key.
  EXPECT_EQ(keys(*run), (std::vector<int64_t>{6, 1, 2, 3}));
  pave::fini(*run);
}

// A row's routing code must be one a barcode can carry: every PAVE piece
// is priced at automation rates.
TEST_F(PavePieces, RowsWithoutABarcodeRoutingAreLeftOut) {
  const struct {
    const char* name;
    const char* add_on;
    const char* dp;
    bool loaded;
  } cases[] = {
      {"eleven digits", "1001", "01", true}, {"nine digits", "1001", "", true},
      {"no add-on", "", "01", false},        {"no add-on nor point", "", "", false},
      {"short add-on", "100", "01", false},  {"letter in add-on", "10A1", "01", false},
      {"one-digit point", "1001", "1", false},
  };
  std::vector<stage_row> rows;
  std::vector<int64_t> want;
  // All rows share one ZIP, so the record key alone decides the order and want can be filled in
  // table order.
  for (const auto& c : cases) {
    const int apk = int(rows.size()) + 1;
    rows.push_back({apk, "****", "12208", c.add_on, c.dp});
    if (c.loaded) want.push_back(apk);
  }
  insert(rows);
  auto run = test_run(*root_, kClassStandard, kShapeFlat);
  EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, "WHERE apk>0"), int(want.size()));
  EXPECT_EQ(keys(*run), want);
  EXPECT_NE(log().find("5 rows without a ZIP+4 routing code not loaded"), std::string::npos) << log();
  pave::fini(*run);
}

// The sequences of an earlier run are cleared only when the new run goes
// ahead: a failing or too narrow where clause leaves every row as it was.
TEST_F(PavePieces, EarlierSequencesStayUnlessTheRunGoesAhead) {
  insert_coded(200);
  exec("UPDATE stgi1001 SET f7='earlier'");
  const std::string kept = "SELECT count(*) FROM stgi1001 WHERE f7='earlier'";
  const struct {
    const char* name;
    const char* where;
    int result;
    const char* kept_rows;
  } cases[] = {
      {"mistyped column", "WHERE f99='1'", -2, "200"},
      {"no row chosen", "WHERE apk<0", 0, "200"},
      {"below the class minimum", "WHERE apk<=199", 199, "200"},
      {"run goes ahead", "WHERE apk<=200", 200, "0"},
  };
  // The last case must stay last: each case checks the rows the earlier ones left, and this one
  // clears all 200 f7 values. A load of 199 returns its plain count and changes nothing, while the
  // 200th piece meets the class minimum and sets off the reset.
  for (const auto& c : cases) {
    auto run = test_run(*root_, kClassStandard, kShapeFlat);
    EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, c.where), c.result) << c.name;
    EXPECT_EQ(value(kept), c.kept_rows) << c.name;
    pave::fini(*run);
  }
}

TEST_F(PavePieces, CallerClauseRunsAsOneStatement) {
  insert({{1}, {2}});
  auto run = test_run(*root_, kClassFirstClass, kShapeLetter);
  EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, "WHERE apk=1; DROP TABLE stgi1001"), -2);
  EXPECT_EQ(value("SELECT count(*) FROM stgi1001"), "2");
  EXPECT_EQ(pave::LoadPAVEList(*run, 4242, ""), -2);  // no such table: the query fails first
  pave::fini(*run);
}

TEST_F(PavePieces, CarrierSortOrderAndMissingElot) {
  // Must be set before the load: it adds f30, f27 and f17 to the query and switches the tree to
  // route and eLOT order.
  nuv_config.CRIS_SORT = 1;
  // Same ZIP5, route and eLOT sequence: 'D' orders by primary number descending.
  insert({{1, "****", "12208", "1001", "01", "3", "C001", "10"},
          {2, "****", "12208", "1002", "01", "3D0007 ", "C001", "30"},
          {3, "****", "12208", "1003", "01", "3D0007 ", "C001", "20"},
          {4, "****", "12208", "1003", "01", "3A0002 ", "C001", "99"},
          {5, "****", "12203", "1003", "01", "3A0009 ", "C002", "1"}});
  auto run = test_run(*root_, kClassStandard, kShapeLetter);
  EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, "WHERE apk>1"), 4);
  // Piece 5 leads on its ZIP and 4 follows with eLOT sequence 2. Pieces 2 and 3 tie on sequence 7,
  // where direction D puts primary 30 before 20, so their add-ons are not compared. The blank
  // ending each f30 brings it to the seven characters required.
  EXPECT_EQ(keys(*run), (std::vector<int64_t>{5, 4, 2, 3}));
  // The second load takes in row 1 too. Its short f30 does not keep it from being loaded, so the
  // result is minus all five pieces, not minus one.
  pave::free_pieces(*run);
  // Row 1's f30 holds only the check digit.
  EXPECT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, ""), -5);
  EXPECT_NE(log().find("1 records missing eLOT data"), std::string::npos);
  pave::fini(*run);
}

TEST_F(PavePieces, InCountyByStateAndCountyNumber) {
  nuv_config.CRIS_SORT = 1;
  insert({{1, "****", "12208", "1001", "01", "3A0001001", "C001", "1", "NY"},
          {2, "****", "12208", "1001", "01", "3A0002001", "C001", "2", "VT"},
          {3, "****", "12208", "1001", "01", "3A0003002", "C001", "3", "NY"}});
  auto run = test_run(*root_, kClassPeriodicals, kShapeLetter);
  run->entry.county_number = 1;
  run->entry.county_state = "NY";
  ASSERT_EQ(pave::LoadPAVEList(*run, pave_testing::kTestList, ""), 3);
  std::vector<int> in_county;
  for (const PIECE* p : pave::link_pieces(*run)) in_county.push_back(p->in_county);
  // Only piece 1 matches both parts: piece 2 has county 001 but in VT, and piece 3 is in NY but in
  // county 002.
  EXPECT_EQ(in_county, (std::vector<int>{1, 0, 0}));
  pave::fini(*run);
}

TEST_F(PavePieces, TrackingBaseRecord) {
  struct MidCase {
    const char* mid;
    mail_class cls;
    int result;
    const char* base;
  } cases[] = {{"123456", kClassFirstClass, 0, "00700123456000000000"},
               {"123456789", kClassStandard, 0, "00702123456789000000"},
               {"123456", kClassPeriodicalsNews, 0, "00704123456000000000"},
               {"1234567", kClassFirstClass, -1, ""},
               {"", kClassFirstClass, -1, ""},
               {"12345A", kClassFirstClass, -1, ""}};
  // A valid base has 20 digits: five that vary with the class, the MAILERID, then zeros. Six
  // digits leave nine zeros, nine leave six. Other lengths or a letter give -1 and an empty base;
  // a new run per case keeps an earlier base from showing.
  for (const MidCase& c : cases) {
    std::snprintf(nuv_config.MAILERID, sizeof nuv_config.MAILERID, "%s", c.mid);
    auto run = test_run(*root_, c.cls, kShapeLetter);
    EXPECT_EQ(pave::imb_base_record(*run), c.result) << c.mid;
    EXPECT_EQ(run->imb_base, c.base) << c.mid;
  }
}

// A group over the loaded pieces from..to (indexes in tree order).
SORT_GROUP group_of(std::vector<PIECE*>& pieces, int from, int to, int level, int number) {
  // Both ends are inclusive, so 0 to 5 makes six pieces, and remaining starts at the total.
  SORT_GROUP g;
  g.group_number = number;
  g.sequence = 1;
  g.level = LEVEL(level);
  g.first = pieces[from];
  g.last = pieces[to];
  g.total = g.remaining = to - from + 1;
  return g;
}

TEST_F(PavePieces, SequenceWrittenBackIntoF7) {
  insert({{1, "****", "12208", "1001", "01"},
          {2, "****", "12208", "1002", "02"},
          {3, "****", "12208", "1003", "03"},
          {4, "****", "12208", "1004", "04"},
          {5, "****", "12208", "1005", "05"},
          {6, "****", "12208", "1006", "06"}});
  std::vector<PIECE*> pieces;
  auto run = loaded_run(kClassFirstClass, 6, &pieces);
  ASSERT_EQ(pieces.size(), 6u);
  // Routing codes the encoder refuses (the load leaves such rows out, so
  // they are put in place here); the quote of the second is escaped.
  for (const auto& [index, routing] : {std::pair{3, "1220812A404"}, std::pair{5, "122081006'6"}}) {
    auto& piece = reinterpret_cast<pave::pave_piece&>(*pieces[size_t(index)]);
    std::snprintf(piece.routing, sizeof piece.routing, "%s", routing);
  }
  SORT_GROUP g = group_of(pieces, 0, 5, LEVEL_AUTO_5DG, 7);
  pave::upd_list_state state;
  // Three portions into container 1, then one into container 2.
  int32_t total = 0;
  for (const auto& [n, container] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 1}, {2, 2}}) {
    // As in place_route, remaining and the running total change before UpdList is called. The
    // portions cover row 1, rows 2 and 3, row 4, then rows 5 and 6.
    g.remaining -= n;
    total += n;
    ASSERT_EQ(pave::UpdList(*run, state, g, n, total, container), 0);
  }
  char bars[kImbBarCount + 1];
  ASSERT_EQ(ImbCode("20700123456000000000", "12208100101", bars), kImbOk);
  // In front stand sequence 1, container 1, portion 1 and piece 1; in brackets, group 7 and its
  // sequence 1 from group_of. The tracking digits are the base with a leading 2 instead of 0.
  EXPECT_EQ(f7(1), "0000001 00001-001-0001 (00007-001-03) " + std::string(bars) +
                       " 20700123456000000000" "12208100101 OEL=***** 5-DIGIT 12208");
  EXPECT_EQ(f7(3).substr(0, 22), "0000003 00001-002-0002");
  EXPECT_EQ(f7(4).substr(0, 39), "0000004 00001-003-0001 (00007-001-03)  ");  // no bars
  // A refused code is counted and logged but does not stop the write-back, so rows 4 and 6 still
  // get their sequence.
  EXPECT_EQ(state.imb_errors, 2);
  EXPECT_NE(log().find("ERROR: ImbCode() 20700123456000000000 1220812A404"), std::string::npos);
  ASSERT_EQ(ImbCode("20700123456000000000", "12208100505", bars), kImbOk);
  EXPECT_NE(f7(5).find(bars), std::string::npos);
  // The portion number starts again at 1 in a new container, while the sequence in front runs on
  // to 5.
  EXPECT_EQ(f7(5).substr(0, 22), "0000005 00002-001-0001");
  EXPECT_NE(f7(6).find("0000006 00002-001-0002 (00007-001-03)  20700123456000000000" "122081006'6 OEL="),
            std::string::npos);
  pave::fini(*run);
}

TEST_F(PavePieces, GroupEndingEarlyIsLogged) {
  insert_coded(3);
  std::vector<PIECE*> pieces;
  auto run = loaded_run(kClassStandard, 3, &pieces);
  ASSERT_EQ(pieces.size(), 3u);
  SORT_GROUP g = group_of(pieces, 0, 1, LEVEL_AUTO_3DG, 1);
  pave::upd_list_state state;
  // Three pieces are asked of a group that ends after two. The shortfall is logged with the last
  // sequence written, the result is still 0, and row 3, outside the group, keeps an empty f7.
  EXPECT_EQ(pave::UpdList(*run, state, g, 3, 3, 1), 0);
  EXPECT_EQ(f7(3), "");
  EXPECT_NE(log().find("Premature End (0000002 00001-001-0002"), std::string::npos) << log();
  EXPECT_NE(log().find("Expected (3) Found (2)"), std::string::npos);
  EXPECT_NE(f7(2).find("OEL=***** 3-DIGIT 122"), std::string::npos);
  pave::fini(*run);
}

}  // namespace

/*
 * Checks the counting rule on a set in memory, then the ps3553 table from its creation through
 * loading and refusal to the save at stop. The table tests share a fixture whose database starts
 * without the table; make_table has read_3553 create it, so its columns are the program's own, and
 * then puts in the rows a test needs. Outcomes are read from the table and the log as well as from
 * the return codes, since a refusal or a failed save must also leave the counts intact.
 */
#include "server/ps3553.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "refdata/amsii_context.h"
#include "server/ps3553_test_support.h"
#include "server/server_state.h"

namespace {

using ps3553_test::counts_of;
using ps3553_test::pool_server;
using ps3553_test::scratch_amsii;

// The counting rule, one named case per branch.
struct count_case {
  const char* name;
  char record_type;
  int level;
  const char* flags;
  const char* elot;
  bool ews_hit;
  // The counters that grow by one; the others must keep their value.
  std::initializer_list<ps3553_counter> counted;
};

// The level picks the branch: in these cases 3 and 4 add ZP4, CRT, ZP5 and DPV to CNT, 1 and 2 add
// only CRT and ZP5, 0 adds ZP5, and -1 adds nothing more. Record type H or R at level 3 adds an
// exact or a default count, the default one when the flags hold a D. An EWS hit counts only at 0
// and below, where no address was matched to that level.
const count_case kCountCases[] = {
    {"street_level_3", 'S', 3, "3", "", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV}},
    {"level_2_counts_CNT_CRT_ZP5_only", 'H', 2, "2D.GH", "A0001", true, {PS_CNT, PS_CRT, PS_ZP5}},
    {"level_1_counts_CNT_CRT_ZP5_only", 'R', 1, "1D", "A0001", false, {PS_CNT, PS_CRT, PS_ZP5}},
    {"highrise_exact", 'H', 3, "3", "", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV, PS_HEX}},
    {"highrise_default", 'H', 3, "3D", "", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV, PS_HDF}},
    {"rural_exact", 'R', 3, "3", "", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV, PS_REX}},
    {"rural_default_counts_RDF_not_REX", 'R', 3, "3D", "", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV, PS_RDF}},
    {"default_mark_of_a_street_counts_no_default", 'S', 3, "3D", "", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV}},
    {"lacslink_suitelink_residential", 'S', 4, "4.GH", "", false,
     {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV, PS_LAX, PS_SLK, PS_RDI}},
    {"elot_code", 'S', 3, "3", "A0012", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV, PS_LOT}},
    {"elot_D0000_is_no_code", 'S', 3, "3", "D0000", false, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV}},
    {"ews_hit_at_level_3_not_counted", 'S', 3, "3", "", true, {PS_CNT, PS_ZP4, PS_CRT, PS_ZP5, PS_DPV}},
    {"level_0_ews_hit", kNoRecordType, 0, "", "", true, {PS_CNT, PS_ZP5, PS_EWS}},
    {"level_0_no_hit", kNoRecordType, 0, "", "A0001", false, {PS_CNT, PS_ZP5}},
    {"below_0_ews_hit", kNoRecordType, -1, "", "", true, {PS_CNT, PS_EWS}},
    {"below_0_no_hit", kNoRecordType, -1, "", "", false, {PS_CNT}},
};

class Ps3553Count : public testing::TestWithParam<count_case> {};

TEST_P(Ps3553Count, AddsOneToTheCountsOfItsBranch) {
  const count_case& c = GetParam();
  ps3553_counts set;
  set.set(PS_RDI, 41);  // counts add to what the set holds
  ps3553_count(set, c.record_type, c.level, c.flags, c.elot, c.ews_hit);
  std::vector<uint32_t> expected(PS3553_COUNTERS, 0);
  expected[PS_RDI] = 41;
  // RDI starts at 41, so the residential case expects 42 and the others 41; a rule that assigned 1
  // instead of adding would fail.
  for (const ps3553_counter n : c.counted) ++expected[n];
  EXPECT_EQ(counts_of(set), expected);
}

INSTANTIATE_TEST_SUITE_P(Rule, Ps3553Count, testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table, on a database of the test's own that has no ps3553 yet.
class Ps3553Table : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(db_.ready()); }
  // Columns come in table order, each followed by a tab, with NULL spelled out so that it differs
  // from 0.
  std::string row() const { return ps3553_test::admin_rows("SELECT * FROM " + db_.table()); }
  // The server creates the table; then it holds the given rows.
  void make_table(const std::vector<std::string>& values) const {
    // Serves only to have the table created; the test loads its rows into a set of its own.
    ps3553_counts created;
    ASSERT_EQ(read_3553(created), kRead3553Ok) << db_.log();
    // Removes the row that creation inserted, so an empty list leaves a table without rows.
    scratch_amsii::run("DELETE FROM " + db_.table());
    for (const std::string& v : values) scratch_amsii::run("INSERT INTO " + db_.table() + " VALUES (" + v + ")");
  }
  // Counts n level-3 street requests into `set`.
  static void count(ps3553_counts& set, int n) {
    // Each one adds 1 to CNT, ZP4, CRT, ZP5 and DPV.
    for (int i = 0; i < n; ++i) ps3553_count(set, 'S', 3, "3", "", false);
  }

  scratch_amsii db_;
};

// No two columns are alike, so a swapped or shifted one shows.
constexpr const char* kOneToFourteen = "1,2,3,4,5,6,7,8,9,10,11,12,13,14";

TEST_F(Ps3553Table, AMissingTableIsCreatedWithCntZeroAndReadBackAsZeros) {
  ps3553_counts global;
  // A count other than 0, to show that creating the table clears the set.
  global.set(PS_CNT, 7);
  ASSERT_EQ(read_3553(global), kRead3553Ok) << db_.log();
  EXPECT_EQ(counts_of(global), std::vector<uint32_t>(PS3553_COUNTERS, 0));
  EXPECT_NE(db_.log().find("*** PS-3553 Statistics ***\n- initialized -\n"), std::string::npos) << db_.log();
  // The INSERT names CNT alone, which leaves the other 13 columns NULL.
  EXPECT_EQ(row(), "0\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t\n");

  // The second read finds the table and loads its row: the NULL in SLK must replace this 9 with 0.
  global.set(PS_SLK, 9);
  ASSERT_EQ(read_3553(global), kRead3553Ok) << db_.log();
  EXPECT_EQ(counts_of(global), std::vector<uint32_t>(PS3553_COUNTERS, 0));
  EXPECT_NE(db_.log().find("\tTotal=0\n"), std::string::npos) << db_.log();
}

TEST_F(Ps3553Table, TheRowIsReadInTableOrderAndReported) {
  make_table({kOneToFourteen});
  ps3553_counts global;
  ASSERT_EQ(read_3553(global), kRead3553Ok) << db_.log();
  EXPECT_EQ(counts_of(global), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_NE(db_.log().find("*** PS-3553 Statistics ***\n\n\tTotal=1\n\tZip+4=2\n\tCRT=3\n\tZip=4\n"
                           "\tHR(exact=5 default=6)\n\tRR(exact=7 default=8)\n\tLAX=9\n\tLOT=10\n\tDPV=11\n"
                           "\tEWS=12\n\tSLK=13\n\tRDI=14\n"),
            std::string::npos)
      << db_.log();
}

// Tables that stop the start: each leaves the global set as it was.
struct shape_case {
  const char* name;
  std::vector<std::string> rows;
  bool drop_a_column;
  int rc;
  const char* logged;
};

// Adds only the parameter interface: TestWithParam would bring in testing::Test a second time
// beside the one from Ps3553Table.
class Ps3553TableShape : public Ps3553Table, public testing::WithParamInterface<shape_case> {};

TEST_P(Ps3553TableShape, IsRefusedAndLogged) {
  const shape_case& c = GetParam();
  make_table(c.rows);
  // Done after the rows are in, since their 14 values would not fit a table of 13 columns.
  if (c.drop_a_column) scratch_amsii::run("ALTER TABLE " + db_.table() + " DROP COLUMN RDI");
  ps3553_counts global;
  global.set(PS_CNT, 5);
  EXPECT_EQ(read_3553(global), c.rc);
  EXPECT_NE(db_.log().find(std::string("read_3553() ***\nSELECT * FROM ps3553\n") + c.logged), std::string::npos)
      << db_.log();
  // The shape is checked before the first count is set, so the 5 survives.
  EXPECT_EQ(global.get(PS_CNT), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Start, Ps3553TableShape,
    testing::Values(shape_case{"no_row", {}, false, kRead3553NoRows, "No ROWS"},
                    shape_case{"two_rows", {kOneToFourteen, kOneToFourteen}, false, kRead3553TooManyRows,
                               "Too Many ROWS"},
                    shape_case{"a_column_short", {kOneToFourteen}, true, kRead3553BadColumns, "Expecting 14 columns"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ps3553Table, SaveMovesEverySlotIntoTheTableOnce) {
  make_table({"1000,0,0,0,0,0,0,0,0,0,0,0,0,7"});
  auto server = pool_server(3, 2);
  ASSERT_EQ(read_3553(server->counters), kRead3553Ok) << db_.log();
  count(server->pool[0]->counters, 3);
  count(server->pool[2]->counters, 4);
  count(server->pers[1]->counters, 5);
  ps3553_count(server->pers[0]->counters, 'R', 3, "3D", "", false);

  ASSERT_EQ(save_3553(*server), kSave3553Ok) << db_.log();
  // CNT is 1000 + 3 + 4 + 5 + 1 = 1013. ZP4, CRT, ZP5 and DPV start at 0 and gain the 13 new
  // requests, the one rural default gives RDF 1, and RDI keeps its 7.
  EXPECT_EQ(row(), "1013\t13\t13\t13\t0\t0\t0\t1\t0\t0\t13\t0\t0\t7\t\n");
  EXPECT_EQ(server->counters.get(PS_CNT), 1013u);
  for (const auto& slot : server->pool) EXPECT_EQ(slot->counters.get(PS_CNT), 0u);
  for (const auto& slot : server->pers) EXPECT_EQ(slot->counters.get(PS_CNT), 0u);
  EXPECT_EQ(db_.merge_fields().at(0), "1013");
  EXPECT_NE(db_.log().find("\tTotal=1013\n"), std::string::npos) << db_.log();

  // A second save (a panic stop after the stop) adds nothing twice.
  ASSERT_EQ(save_3553(*server), kSave3553Ok) << db_.log();
  // The slots are at 0 and the UPDATE writes totals, not increments, so the row stays the same.
  EXPECT_EQ(row(), "1013\t13\t13\t13\t0\t0\t0\t1\t0\t0\t13\t0\t0\t7\t\n");
}

TEST_F(Ps3553Table, SaveRunsTheUpdateAgainOnANewConnection) {
  auto server = pool_server(3, 0);
  ASSERT_EQ(read_3553(server->counters), kRead3553Ok) << db_.log();
  count(server->pool[1]->counters, 6);
  // The database server drops the thread's connection while the server runs.
  const unsigned long id = mysql_thread_id(thread_amsii_context().connection);
  scratch_amsii::run("KILL CONNECTION " + std::to_string(id));

  // The UPDATE finds the connection lost, connects anew and runs again:
  // nothing fails.
  ASSERT_EQ(save_3553(*server), kSave3553Ok) << db_.log();
  // A failed ps3553_exec would have logged this entry. Its absence shows that the recovery took
  // place inside amsii_query, before save_3553's own second try was needed.
  EXPECT_EQ(db_.log().find("*** ERROR -1 *** ps3553_exec() ***"), std::string::npos) << db_.log();
  EXPECT_EQ(ps3553_test::admin_rows("SELECT CNT FROM " + db_.table()), "6\t\n");
}

TEST_F(Ps3553Table, SaveKeepsTheCountsWhenTheTableCannotBeWritten) {
  auto server = pool_server(3, 1);
  ASSERT_EQ(read_3553(server->counters), kRead3553Ok) << db_.log();
  count(server->pool[0]->counters, 2);
  count(server->pers[0]->counters, 3);
  // Reconnecting cannot help here: the second UPDATE meets the same missing table.
  scratch_amsii::run("DROP TABLE " + db_.table());

  EXPECT_EQ(save_3553(*server), kSave3553TableFailed);
  // One entry for each try. Both carry CNT=5, the 2 and 3 from the slots, because the counts are
  // moved before the first UPDATE.
  EXPECT_EQ(amsii_test::occurrences(db_.log(), "*** ERROR -1 *** ps3553_exec() ***\nUPDATE ps3553 SET CNT=5,"), 2)
      << db_.log();
  EXPECT_EQ(server->counters.get(PS_CNT), 5u);
  // The merge file is written even though the table failed, from the global set that still holds
  // the counts.
  EXPECT_EQ(db_.merge_fields().at(0), "5");
}

}  // namespace

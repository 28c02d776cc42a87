// Scored and firm fetches, with fake scorers that read their scores from
// the names, on statements of literal rows and on the test universe.
#include "refdata/scored_fetch.h"

#include <gtest/gtest.h>

#include <string>

#include "refdata/amsii_query.h"
#include "refdata/lookup_sql.h"
#include "refdata/lookup_test_support.h"

namespace {

using lookup_test::lookups;

class ScoredFetch : public lookups {
 protected:
  // Not part of the set-up: the test on missing scorers depends on running without them.
  static void set_scorers() {
    lookup_scorers s;
    s.name_words = lookup_test::score_from_name;
    s.firm_name = lookup_test::firm_score_from_name;
    set_lookup_scorers(s);
  }
  // Runs sql through eval_fetch; returns the text.
  static std::string eval(const std::string& sql, int anchor, int* count) {
    sql_statement s;
    s.add(sql);
    // pr, street and the limit of 4 are fixed here; only the statement and the anchor vary between
    // tests.
    return eval_fetch(s, "fx()", false, true, 4, "", anchor, count);
  }
  static std::string firms(const std::string& sql, int* count) {
    sql_statement s;
    s.add(sql);
    return firm_fetch(s, "ANY FIRM", count);
  }
};

TEST_F(ScoredFetch, ANegativeAnchorReturnsEveryRowAsQueryRows) {
  int count = 0;
  EXPECT_EQ(eval("SELECT nam,pnm FROM pnm WHERE pnm IN (1,2) ORDER BY pnm", -1, &count), "34TH\t1\r\n5TH\t2\r\n");
  EXPECT_EQ(count, 2);
  // A NULL field gives empty text but keeps its TAB, so the columns stay in place.
  EXPECT_EQ(eval("SELECT 'A',NULL,'B'", -1, &count), "A\t\tB\r\n");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(eval("SELECT nam FROM pnm WHERE pnm=0", -1, &count), "");
  EXPECT_EQ(count, 0);
}

TEST_F(ScoredFetch, RowsScoringBelowSixtyAreDropped) {
  set_scorers();
  int count = 0;
  const std::string text =
      eval("SELECT 'A#59',1 UNION ALL SELECT 'B#60',2 UNION ALL SELECT 'C',3 UNION ALL SELECT 'D#0',4", 3, &count);
  // A#59 and D#0 fall below 60, and C, without a number, scores 100. After the two fields come the
  // score, then 3 and 4 (equal to the anchor and the limit passed), 0 and three empty words.
  EXPECT_EQ(text, "B#60\t2\t60\t3\t4\t0\t\t\t\r\nC\t3\t100\t3\t4\t0\t\t\t\r\n");
  EXPECT_EQ(count, 2);
}

TEST_F(ScoredFetch, WithoutAScorerNothingRunsAndTheFailureIsNamed) {
  int count = 0;
  // The table does not exist, so a statement that did run would leave error 1146 in the log.
  EXPECT_EQ(eval("SELECT nam FROM no_such_table", 3, &count), "");
  EXPECT_EQ(count, kLookupNoScorer);
  EXPECT_NE(db_.log().find("*** ERROR -5 *** fx() ***\nERROR: name_words_score() is not available"), std::string::npos)
      << db_.log();
  // The statement never ran: no error of the server.
  EXPECT_EQ(db_.log().find("1146"), std::string::npos) << db_.log();
  EXPECT_EQ(firms("SELECT 'A','1','2','3'", &count), "");
  EXPECT_EQ(count, kLookupNoScorer);
  EXPECT_NE(db_.log().find("ERROR: firm_name_score() is not available"), std::string::npos);
}

TEST_F(ScoredFetch, AResultLargerThanTheBufferIsEmptyWithOneOverflowEntry) {
  int count = 0;
  // 31 x 31 rows of 100 characters: more than 64 KiB.
  const std::string text = eval("SELECT REPEAT('X',100) FROM pnm a JOIN pnm b", -1, &count);
  // A row takes 102 bytes with CR LF, so the buffer has room for 642 rows (65,484 bytes) but not
  // for the 643rd of 961; the rows before it are discarded too.
  EXPECT_EQ(text, "");
  EXPECT_EQ(count, -3);
  EXPECT_EQ(db_.log_entries("Buffer Overflow"), 1) << db_.log();
  // The streamed rows were drained: the connection serves the next statement.
  EXPECT_EQ(eval("SELECT 'A'", -1, &count), "A\r\n");
}

TEST_F(ScoredFetch, AFailedStatementIsMinusOneAndLogged) {
  int count = 0;
  // Anchor -1 needs no scorer, so the statement reaches the server and its failure is what count
  // reports.
  EXPECT_EQ(eval("SELECT nam FROM no_such_table", -1, &count), "");
  EXPECT_EQ(count, -1);
  EXPECT_NE(db_.log().find("*** ERROR 1146 *** fx() ***\nSELECT nam FROM no_such_table\n"), std::string::npos)
      << db_.log();
}

TEST_F(ScoredFetch, AStatementThatCanMatchNothingDoesNotRun) {
  // Starts at 7 so that the 0 expected below must have been written by the call.
  int count = 7;
  sql_statement s;
  s.add("SELECT nam FROM no_such_table WHERE ").key_condition("pnm", "");
  EXPECT_EQ(std::string(eval_fetch(s, "fx()", false, false, 0, "", -1, &count)), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(db_.log().find("ERROR"), std::string::npos) << db_.log();
}

TEST_F(ScoredFetch, FirmFetchKeepsTheRowsOfTheBestScoreInResultOrder) {
  set_scorers();
  int count = 0;
  // B at 95 replaces A at 80, C equals the best and is added, and D at 70 is skipped.
  const std::string text = firms(
      "SELECT 'A#80','1','11','111' UNION ALL SELECT 'B#95','2','22','222' UNION ALL "
      "SELECT 'C#95','3','33','333' UNION ALL SELECT 'D#70','4','44','444'",
      &count);
  EXPECT_EQ(text, "B#95\t2\t22\t222\r\nC#95\t3\t33\t333\r\n");
  EXPECT_EQ(count, 2);
}

// One state of the scope and the number of lines it must give; name becomes the suffix of the
// test's name.
struct UnscoredCase {
  const char* name;
  bool has_firm_name;
  bool no_firm_mark;
  int lines;
};
const UnscoredCase kUnscoredCases[] = {
    {"AddressWithAFirmName", true, false, 100},
    {"AddressWithoutAFirmName", false, false, 0},
    {"NoFirmMarkSet", true, true, 0},
};

class UnscoredFirms : public ScoredFetch, public testing::WithParamInterface<UnscoredCase> {};

TEST_P(UnscoredFirms, RowsBelowSixtyAreKeptWithEmptyNamesOnlyForAFirmName) {
  const UnscoredCase& c = GetParam();
  set_scorers();
  db_.scope().has_firm_name = c.has_firm_name;
  db_.scope().no_firm_mark = c.no_firm_mark;
  int count = 0;
  // 150 rows that score 10.
  const std::string text = firms("SELECT 'LOW#10','1','2','3' FROM pnm a JOIN pnm b LIMIT 150", &count);
  EXPECT_EQ(count, c.lines);
  const std::vector<std::string> rows = lookup_test::lines(text);
  // Fatal on a mismatch, because rows[0] is read next.
  ASSERT_EQ(rows.size(), static_cast<size_t>(c.lines));
  if (c.lines > 0) {
    // The line starts with TAB: the name is left empty while the other three fields are kept.
    EXPECT_EQ(rows[0], "\t1\t2\t3");
  }
}

INSTANTIATE_TEST_SUITE_P(Firms, UnscoredFirms, testing::ValuesIn(kUnscoredCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ScoredFetch, TheFirstRowOfSixtyReplacesTheUnscoredOnesAndEmptyNamesAreSkipped) {
  set_scorers();
  db_.scope().has_firm_name = true;
  int count = 0;
  // A is held without its name until B reaches 60 and resets the list; C comes too late, since
  // unscored rows are taken only while best is 0.
  EXPECT_EQ(firms("SELECT 'A#10','1','2','3' UNION ALL SELECT '','9','9','9' UNION ALL SELECT 'B#60','4','5','6' "
                  "UNION ALL SELECT 'C#20','7','8','9'",
                  &count),
            "B#60\t4\t5\t6\r\n");
  EXPECT_EQ(count, 1);
}

TEST_F(ScoredFetch, FirmRowFieldsAreCutToTheirLengths) {
  set_scorers();
  int count = 0;
  // The scorer must see the #90 behind the 45 letters, so the name is cut to 40 only after
  // scoring.
  EXPECT_EQ(firms("SELECT CONCAT(REPEAT('N',45),'#90'),'ABCDEFG','123456789012','98765432109'", &count),
            std::string(40, 'N') + "\tABCD\t1234567890\t9876543210\r\n");
  EXPECT_EQ(count, 1);
}

}  // namespace

// Mailer ID ranges, the tracking id and site settings.
#include "listproduct/mailer_id.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "listproduct/product_test_support.h"
#include "listproduct/serial_range.h"
#include "listproduct/site_info.h"
#include "listproduct/tracking_id.h"

namespace {

using orvx_test::ProductDbTest;

// Checks the serial range arithmetic, the tracking id format, the Mailer ID exports and the site
// settings. Tables of cases drive the pure functions, while the database tests call the exports
// and read the rows back with plain SQL. The Mailer ID fixture creates one table, and its helpers
// either reserve through orvxInsertMID or insert rows directly to set up a window of live serials.
// Tests of refused reservations also probe that the table lock is gone. The last test forks two
// processes that reserve from the same table at once.
struct RangeCase {
  const char* name;
  int64_t limit, start, end, required;
  int rc;
  int64_t first, last;
};
// start and end bound the live serials, and 0, 0 means that none are live. For wraps_past_limit,
// 600000 to 999995 leaves four serials up to 999999, so a request for 10 takes 999996 to 999999
// and then 1 to 6. A window of 100 to 50 is already wrapped: just 51 to 99 is free, so 49 fit and
// 50 do not.
constexpr RangeCase kRanges[] = {
    {"nothing_live_above_limit", 999999, 0, 0, 1000000, kRangeTooLong, 0, 0},
    {"nothing_live_whole_limit", 999999, 0, 0, 999999, kRangeOk, 1, 999999},
    {"nothing_live_six_digit_id", 999999999, 0, 0, 1000000, kRangeOk, 1, 1000000},
    {"no_free_serials", 999999, 1, 999999, 1, kRangeNoRoom, 0, 0},
    {"end_at_limit_starts_at_one", 999999, 600000, 999999, 10, kRangeOk, 1, 10},
    {"wraps_past_limit", 999999, 600000, 999995, 10, kRangeOk, 999996, 6},
    {"follows_end", 999999, 600000, 700000, 10, kRangeOk, 700001, 700010},
    {"wrapped_window_too_small", 999999, 100, 50, 50, kRangeNoRoomWrapped, 0, 0},
    {"wrapped_window_fits", 999999, 100, 50, 49, kRangeOk, 51, 99},
    {"one_limit_missing", 999999, 0, 50, 1, kRangeInsane, 0, 0},
    {"no_serials_required", 999999, 0, 0, 0, kRangeTooLong, 0, 0},
    {"negative_required", 999999, 10, 20, -5, kRangeTooLong, 0, 0},
};
class SerialRange : public testing::TestWithParam<RangeCase> {};
TEST_P(SerialRange, ChoosesOrRefuses) {
  const RangeCase& c = GetParam();
  const serial_range r = choose_serial_range(c.limit, c.start, c.end, c.required);
  EXPECT_EQ(r.rc, c.rc);
  // The refusing rows hold 0 for both ends, so a refusal must not leave a half-computed range in
  // the result.
  EXPECT_EQ(r.first, c.first);
  EXPECT_EQ(r.last, c.last);
}
INSTANTIATE_TEST_SUITE_P(Windows, SerialRange, testing::ValuesIn(kRanges),
                         [](const auto& i) { return std::string(i.param.name); });

struct FreeCase {
  const char* name;
  int64_t start, end, free;
};
// A plain window of 1000 to 2000 uses 1001 serials and leaves 999999 - 1001 = 998998. A wrapped
// one of 100 to 50 leaves the gap between its ends, 100 - 50 - 1 = 49. With one end missing the
// result is -4, the number orvxRangeMID documents for an inconsistent window.
constexpr FreeCase kFree[] = {
    {"nothing_live", 0, 0, 999999}, {"full", 1, 999999, 0},       {"wrapped", 100, 50, 49},
    {"plain", 1000, 2000, 998998},  {"one_missing", 5, 0, -4},
};
class FreeSerials : public testing::TestWithParam<FreeCase> {};
TEST_P(FreeSerials, CountsTheGap) {
  EXPECT_EQ(free_serials(999999, GetParam().start, GetParam().end), GetParam().free);
}
INSTANTIATE_TEST_SUITE_P(Windows, FreeSerials, testing::ValuesIn(kFree),
                         [](const auto& i) { return std::string(i.param.name); });

struct TrackingCase {
  const char* name;
  int apr;
  const char* time;
  const char* class_text;
  const char* id;  // nullptr: refused
};
// The id is the list number padded to six digits, the date as yymmdd, the time as hhmmss and the
// first letter of the class, joined by points: 6 + 1 + 6 + 1 + 6 + 1 + 1 = 22 characters. The
// largest number that fits is 999999.
constexpr TrackingCase kTracking[] = {
    {"worked_example", 1234, "2024-02-15 13:45:01", "First-Class", "001234.240215.134501.F"},
    {"largest_apr", 999999, "2024-02-15 13:45:01", "S", "999999.240215.134501.S"},
    {"apr_of_seven_digits", 1000000, "2024-02-15 13:45:01", "S", nullptr},
    {"negative_apr", -1, "2024-02-15 13:45:01", "S", nullptr},
    {"not_a_time", 1, "ERROR", "S", nullptr},
};
class TrackingId : public testing::TestWithParam<TrackingCase> {};
TEST_P(TrackingId, IsTwentyTwoCharacters) {
  std::string id;
  ASSERT_EQ(build_tracking_id(GetParam().apr, GetParam().time, GetParam().class_text, &id), GetParam().id != nullptr);
  // A refused case has no expected text, and the comparison below must not be given a null
  // pointer.
  if (GetParam().id == nullptr) return;
  EXPECT_EQ(id, GetParam().id);
  EXPECT_EQ(id.size(), kTrackingIdLength);
}
INSTANTIATE_TEST_SUITE_P(Ids, TrackingId, testing::ValuesIn(kTracking),
                         [](const auto& i) { return std::string(i.param.name); });

constexpr const char* kMid = "123456789";  // 9 digits: serial limit 999999

class MailerIdTest : public ProductDbTest {
 protected:
  void SetUp() override {
    ProductDbTest::SetUp();
    ASSERT_EQ(orvxCreateMID(kMid), 0);
  }
  // Reserves `required` serials for a mailing of list apr; returns the rc.
  int reserve(int32_t required, int32_t apr = 7, const char* given = "") {
    // The buffer is read as well as written by the export. Refilling it before each call keeps the
    // id of an earlier reservation from being taken as a given one.
    std::snprintf(tracking_, sizeof tracking_, "%s", given);
    // 0 lets the table number the mailing itself.
    const int32_t new_id = 0;
    return orvxInsertMID(kMid, "mailer", "presort", mail_date_.c_str(), &apr, "Standard", &new_id, &required,
                         "STD", tracking_);
  }
  // A mailing row with its range, status and mail date days from today.
  void add_row(int64_t first, int64_t last, const char* status = "Planned", int days = 0) {
    // Inserting directly bypasses the range choice, so a test can build a window that reservations
    // would reach only after many calls. Negative days give a mailing day in the past. A failed
    // assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(execute_project(std::string("INSERT INTO `") + kMid +
                              "` (lists_apr,tracking_id,create_date,mail_date,seq_start,seq_end,mailer_parms,"
                              "presort_parms,status) VALUES (1,'x',CURDATE(),DATE_ADD(CURDATE(), INTERVAL " +
                              std::to_string(days) + " DAY)," + std::to_string(first) + "," +
                              std::to_string(last) + ",'','','" + status + "')"),
              0);
  }
  std::string last_range() {
    // The highest mail_id is the newest row, even when its serials have started again at 1. The
    // ends come back separated by a tab and closed by a newline.
    return rows("SELECT seq_start, seq_end FROM " + table(kMid) + " ORDER BY mail_id DESC LIMIT 1");
  }
  // Under LOCK TABLES no other table may be read: a read of site_info
  // tells that the Mailer ID table was unlocked.
  static bool unlocked() {
    int64_t n = 0;
    return query_number("test", "SELECT COUNT(*) FROM site_info", &n) == kNumberOk;
  }

  std::string mail_date_ = "2030-01-02";
  // 22 characters and the terminating zero make the 23 bytes the exports require.
  char tracking_[kTrackingIdLength + 1] = {};
};

TEST_F(MailerIdTest, FirstReservationIsOneToN) {
  ASSERT_EQ(reserve(10), 0);
  EXPECT_EQ(last_range(), "1\t10\n");
  EXPECT_EQ(orvxRangeMID(kMid), 999999 - 10);
  // The one row has mail_id 10, so a count of 1 for mail_id 0 shows that 0 does not select a
  // single mailing.
  EXPECT_EQ(orvxRowcountMID(kMid, 0), 1);
  EXPECT_EQ(rows("SELECT mail_id, status, lastmailclass FROM " + table(kMid)), "10\tPlanned\tSTD\n");
  EXPECT_TRUE(unlocked());
}

TEST_F(MailerIdTest, WholeLimitAndOneMore) {
  // The refused request must leave no row behind, or the full range of 999999 serials would not
  // fit next.
  EXPECT_EQ(reserve(1000000), kRangeTooLong);
  EXPECT_TRUE(unlocked());
  ASSERT_EQ(reserve(999999), 0);
  EXPECT_EQ(last_range(), "1\t999999\n");
  EXPECT_EQ(reserve(1), kRangeNoRoom);
  EXPECT_EQ(orvxRowcountMID(kMid, 0), 1);  // nothing inserted
  EXPECT_TRUE(unlocked());
}

TEST_F(MailerIdTest, WrapsPastTheLimit) {
  add_row(600000, 700000);
  // The two rows adjoin and count as one window, 600000 to 999995. Ten more serials run over the
  // limit and end at 6.
  add_row(700001, 999995);
  ASSERT_EQ(reserve(10), 0);
  EXPECT_EQ(last_range(), "999996\t6\n");
  // The window is now wrapped, and 7 to 599999 is free: 599993 serials.
  EXPECT_EQ(orvxRangeMID(kMid), 600000 - 6 - 1);
}

TEST_F(MailerIdTest, EndAtTheLimitStartsAgainAtOne) {
  add_row(600000, 999999);
  ASSERT_EQ(reserve(10), 0);
  EXPECT_EQ(last_range(), "1\t10\n");
}

TEST_F(MailerIdTest, WrappedWindowOfFortyNine) {
  add_row(100, 999999);
  // Together the rows form a window that starts at 100, passes the limit and ends at 50.
  add_row(1, 50);
  EXPECT_EQ(orvxRangeMID(kMid), 49);
  EXPECT_EQ(reserve(50), kRangeNoRoomWrapped);
  EXPECT_TRUE(unlocked());
  // The refusal of 50 has used nothing, so the whole gap can still be reserved.
  ASSERT_EQ(reserve(49), 0);
  EXPECT_EQ(last_range(), "51\t99\n");
}

TEST_F(MailerIdTest, CancelledAbortedAndOldMailingsHoldNoRange) {
  add_row(1, 500000, "Cancel");
  add_row(500001, 600000, "Abort");
  // 46 days is one day past the age at which a mailing still holds its serials; the row with -45
  // below tests the other side of that boundary.
  add_row(600001, 700000, "Mailed", -46);
  EXPECT_EQ(orvxRangeMID(kMid), 999999);
  ASSERT_EQ(reserve(5), 0);
  EXPECT_EQ(last_range(), "1\t5\n");
  add_row(10, 20, "Mailed", -45);  // mailed 45 days ago: still live
  // The window spans 1 to 20, so the unused serials 6 to 9 between the two rows count as taken.
  EXPECT_EQ(orvxRangeMID(kMid), 999999 - 20);
}

TEST_F(MailerIdTest, AFailedWindowQueryReservesNothingAndUnlocks) {
  // A table without the range columns: the lock works, the window cannot.
  ASSERT_EQ(execute_project("CREATE TABLE `987654` (mail_id int, mail_date date, status char(8)) ENGINE=MyISAM"),
            0);
  int32_t apr = 1, required = 5, none = 0;
  char tracking[kTrackingIdLength + 1] = "";
  EXPECT_EQ(orvxInsertMID("987654", "", "", "2030-01-02", &apr, "S", &none, &required, "", tracking), kRangeInsane);
  EXPECT_TRUE(unlocked());
  // The table exists, so the result is the failed statement's -2 and not the -1 of a missing
  // table.
  EXPECT_EQ(orvxRangeMID("987654"), -2);
  EXPECT_NE(log().find("ERROR: orvxInsertMID(window query)"), std::string::npos);
}

struct BadIdCase {
  const char* name;
  const char* mid;
};
// The lengths 5, 7 and 10 lie next to the accepted 6 and 9. The letter and backquote rows have six
// characters, so a check of the length alone would let them through; a backquote would also end
// the quoted table name.
constexpr BadIdCase kBadIds[] = {
    {"five_digits", "12345"}, {"seven_digits", "1234567"}, {"letter", "12a456"},
    {"backquote", "123`56"},  {"empty", ""},              {"ten_digits", "1234567890"},
};
// Derives from ProductDbTest and not MailerIdTest, so that no Mailer ID table exists and the count
// at the end can demand 0.
class MailerIdRefusal : public ProductDbTest, public testing::WithParamInterface<BadIdCase> {};
TEST_P(MailerIdRefusal, BeforeAnyStatement) {
  const char* mid = GetParam().mid;
  int32_t apr = 1, required = 5, none = 0;
  char tracking[kTrackingIdLength + 1] = "";
  // A column that may be read, so the -7 below is due to the Mailer ID.
  char column[kMailTabValueSize] = "status";
  EXPECT_EQ(orvxCreateMID(mid), -1);
  EXPECT_EQ(orvxInsertMID(mid, "", "", "2030-01-02", &apr, "S", &none, &required, "", tracking), -1);
  EXPECT_EQ(orvxRangeMID(mid), -1);
  EXPECT_EQ(orvxReadMailTabParms(mid, column, 10), -7);
  EXPECT_STREQ(orvxAssignMID(mid, "", "", "", ""), "ERROR: orvxInsertMID.mid_lock(-1)");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='" + database_ +
                 "' AND table_name NOT IN ('lists','prj_auto','site_info')"),
            "0\n");
}
INSTANTIATE_TEST_SUITE_P(Ids, MailerIdRefusal, testing::ValuesIn(kBadIds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MailerIdTest, AnAprOfSevenDigitsIsRefused) {
  EXPECT_EQ(reserve(5, 1000000), -2);
  EXPECT_EQ(orvxRowcountMID(kMid, 0), 0);
  EXPECT_TRUE(unlocked());
}

TEST_F(MailerIdTest, TrackingIdAtTheServersTime) {
  // Fixes NOW() and CURDATE() for this connection, which makes both the tracking id and
  // create_date predictable.
  ASSERT_EQ(execute_project("SET timestamp=UNIX_TIMESTAMP('2024-02-15 13:45:01')"), 0);
  mail_date_ = "2024-02-20";
  int32_t apr = 1234, required = 3, none = 0;
  ASSERT_EQ(orvxInsertMID(kMid, "", "", mail_date_.c_str(), &apr, "F", &none, &required, "", tracking_), 0);
  EXPECT_STREQ(tracking_, "001234.240215.134501.F");
  EXPECT_EQ(rows("SELECT tracking_id, create_date FROM " + table(kMid)), "001234.240215.134501.F\t2024-02-15\n");
}

TEST_F(MailerIdTest, AGivenTrackingIdIsKept) {
  // The date in the given id, 300101, is not the current one, so a newly built id would show up as
  // a difference.
  ASSERT_EQ(reserve(3, 7, "000007.300101.000000.S"), 0);
  EXPECT_STREQ(tracking_, "000007.300101.000000.S");
}

struct ColumnCase {
  const char* name;
  const char* column;
  int rc;
  const char* value;
};
// seq_start is a real column and is still refused, because names are checked against a list and
// not against the table. A NULL value is a success with an empty text.
constexpr ColumnCase kColumns[] = {
    {"two_blanks_after", "status  ", 0, "Planned"},
    {"one_blank_at_end", "status ", 0, "Planned"},
    {"plain", "lastmailclass", 0, "STD"},
    {"null_value", "cqr_id", 0, ""},
    {"not_in_the_list", "seq_start", -7, "ERROR: Wrong parameters given! (-7)"},
    {"statement_in_the_name", "status FROM x; --", -7, "ERROR: Wrong parameters given! (-7)"},
};
class MailTabRead : public MailerIdTest, public testing::WithParamInterface<ColumnCase> {};
TEST_P(MailTabRead, ReadsAListedColumn) {
  ASSERT_EQ(reserve(3), 0);
  char buffer[kMailTabValueSize];
  // The same buffer carries the column name in and the value or error text out.
  std::snprintf(buffer, sizeof buffer, "%s", GetParam().column);
  EXPECT_EQ(orvxReadMailTabParms(kMid, buffer, 10), GetParam().rc);
  EXPECT_STREQ(buffer, GetParam().value);
}
INSTANTIATE_TEST_SUITE_P(Columns, MailTabRead, testing::ValuesIn(kColumns),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MailerIdTest, MailingStepsKeepTheRange) {
  ASSERT_EQ(reserve(3), 0);
  char buffer[kMailTabValueSize] = "status";
  EXPECT_EQ(orvxReadMailTabParms(kMid, buffer, 99), -10);
  EXPECT_STREQ(buffer, "ERROR: orvxReadMailtabParms() (-10)");
  // The quote must reach the table as data; the rows read below show it unchanged.
  EXPECT_EQ(orvxChangeMailTabParms(kMid, "cqr_id", "O'Reilly", 10), 0);
  EXPECT_EQ(orvxChangeMailTabParms(kMid, "seq_end", "5", 10), -7);
  EXPECT_EQ(orvxStartPostalOne(kMid, tracking_), 0);
  EXPECT_EQ(orvxStartPostalOne(kMid, "no such id"), -2);
  EXPECT_EQ(rows("SELECT status, cqr_id FROM " + table(kMid)), "FAS\tO'Reilly\n");
  int32_t apr = 7, mail_id = 10, other = 77;
  char tracking[kTrackingIdLength + 1] = "000007.300101.000000.S";
  // A restart sets the status back to Planned, empties cqr_id and takes the new texts, date and
  // tracking id, but keeps serials 1 to 3.
  EXPECT_EQ(orvxRestartMID(kMid, "m2", "p2", "2030-02-03", &apr, "S", &mail_id, "FCM", tracking), 0);
  EXPECT_EQ(rows("SELECT status, mailer_parms, mail_date, cqr_id, seq_start, seq_end, tracking_id FROM " +
                 table(kMid)),
            "Planned\tm2\t2030-02-03\tNULL\t1\t3\t000007.300101.000000.S\n");
  EXPECT_EQ(orvxRestartMID(kMid, "m2", "p2", "2030-02-03", &apr, "S", &other, "FCM", tracking), -3);
  // An unknown mail_id is a failure for a restart but not for an update, which returns 0.
  EXPECT_EQ(orvxUpdateMID(kMid, "m3", "p3", "2030-02-03", &apr, "S", &other, "FCM", tracking), 0);
  EXPECT_EQ(orvxChangeMailTabParms(kMid, "status", "Cancel", 10), 0);
  // The cancelled mailing of list 7 is the one offered for a restart.
  EXPECT_EQ(orvxFindRestart(kMid, &apr), 10);
  EXPECT_STREQ(orvxAssignMID(kMid, "", "", "", ""), "");
  // A well-formed Mailer ID without a table gives the same text as a malformed one, since in both
  // cases the lock is not obtained.
  EXPECT_STREQ(orvxAssignMID("111111", "", "", "", ""), "ERROR: orvxInsertMID.mid_lock(-1)");
  EXPECT_EQ(orvxClearMID(kMid), 0);
  // -1 shows that clearing removes the table itself and not just its rows.
  EXPECT_EQ(orvxRangeMID(kMid), -1);
  EXPECT_NE(log().find("HINT: Create MID from Site Iinfo"), std::string::npos);
}

TEST_F(ProductDbTest, SiteSettings) {
  char value[kSiteValueSize];
  EXPECT_EQ(orvxCheckSiteInfo(), 0);
  EXPECT_EQ(orvxReadSiteInfo("PRESORT", "CRID", value), -99);
  // The value holds a quote and one backslash, and both must survive the way into the table and
  // back.
  EXPECT_EQ(orvxSetSiteInfo("PRESORT", "CRID", "O'Hare \\ 12"), 0);
  EXPECT_EQ(orvxSetSiteInfo("PRESORT", "CRID", "O'Hare \\ 12"), -1);  // the same row twice
  int64_t lists = 0;
  EXPECT_EQ(query_number("test", "SELECT COUNT(*) FROM lists", &lists), kNumberOk);  // no table left locked
  ASSERT_EQ(orvxReadSiteInfo("PRESORT", "CRID", value), 0);
  EXPECT_STREQ(value, "O'Hare \\ 12");
  EXPECT_EQ(orvxChangeSiteInfo("PRESORT", "CRID", "42"), 0);
  // Changing a setting that does not exist also returns 0, so the result does not tell whether a
  // row was changed.
  EXPECT_EQ(orvxChangeSiteInfo("PRESORT", "none", "42"), 0);
  ASSERT_EQ(orvxReadSiteInfo("PRESORT", "CRID", value), 0);
  EXPECT_STREQ(value, "42");
  ASSERT_EQ(orvxSetSiteInfo("A", "B", "1"), 0);
  ASSERT_EQ(orvxSetSiteInfo("A", "B", "2"), 0);
  // Two rows share this key and name with different values, so the change is refused and both
  // values stay.
  EXPECT_EQ(orvxChangeSiteInfo("A", "B", "3"), -3);
  EXPECT_EQ(rows("SELECT site_value FROM " + table("site_info") + " WHERE site_key='A' ORDER BY 1"), "1\n2\n");
  ASSERT_EQ(execute_project("DROP TABLE site_info"), 0);
  EXPECT_EQ(orvxCheckSiteInfo(), -1);
  EXPECT_EQ(orvxCreateSiteInfo(), 0);
  EXPECT_EQ(orvxCheckSiteInfo(), 0);
}

// Reserves `count` ranges of `size` serials on a connection of its own;
// the number of failed reservations.
int reserve_many(const std::string& host, const nuvtest::test_db& db, int count, int32_t size) {
  // Without a connection the whole count is reported as failed, so the child exits with 1.
  if (std::string(orvxPrjOpen(host.c_str(), db.user.c_str(), db.password.c_str(), nullptr)) != "OK") return count;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    int32_t apr = i, none = 0;
    char tracking[kTrackingIdLength + 1] = "";
    failed += orvxInsertMID(kMid, "", "", "2030-01-02", &apr, "S", &none, &size, "", tracking) != 0;
  }
  close_product_db();
  return failed;
}

TEST_F(MailerIdTest, TwoProcessesReserveWithoutOverlap) {
  constexpr int kEach = 1000;
  constexpr int32_t kSize = 100;
  close_product_db();  // the children must not share this connection
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running the parent's test clean-up or exit handlers; the exit
    // status is the only result passed back.
    if (child == 0) _exit(reserve_many(host_text(), db_, kEach, kSize) == 0 ? 0 : 1);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_STREQ(open(), "OK");
  // Ordered by first serial, each range starts after the one before ends.
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(seq_end - seq_start + 1), MIN(seq_start), MAX(seq_end) FROM " + table(kMid)),
            "2000\t200000\t1\t200000\n");
  // The first row has no predecessor; its prev is NULL, the comparison is not true and the row is
  // not counted.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM (SELECT seq_start, LAG(seq_end) OVER (ORDER BY seq_start) AS prev FROM " +
                 table(kMid) + ") r WHERE seq_start <= prev"),
            "0\n");
}

}  // namespace

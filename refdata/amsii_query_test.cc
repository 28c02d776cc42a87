// The AMS-II query layer against the test universe on the test server.
#include "refdata/amsii_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "common/config.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_settings.h"
#include "refdata/amsii_test_support.h"

namespace {

using amsii_test::amsii_env;
using amsii_test::occurrences;

// The environment member is built before SetUp runs, so each test starts with its own connection
// on the calling thread and reads its log through the same object.
class AmsiiQuery : public testing::Test {
 protected:
  void SetUp() override { env_.connect(); }
  std::string log() const { return env_.log(); }
  amsii_env env_{amsii_test::kTestUniverseDatabase};
};

// Runs a count statement; returns {result, missing flag}.
std::pair<int, int> count(const char* sql) {
  // The SQL passes as an argument of "%s", so a percent sign in it is not taken as a conversion.
  EXPECT_GT(amsii_statement("%s", sql), 0);
  // CountAMSII stores only 0 or 1, so a flag it left untouched still reads -1 and fails the
  // comparison.
  int missing = -1;
  const int rc = CountAMSII("fx()", &missing);
  return {rc, missing};
}

std::string fetch(const char* sql, int* rows) {
  EXPECT_GT(amsii_statement("%s", sql), 0);
  // The null buffer selects the thread's rows buffer; returning a std::string copies the text out
  // before the next fetch overwrites it.
  return FetchAMSII("fx()", rows, nullptr, 0);
}

std::string fetch_cd(const char* sql, int* rows) {
  EXPECT_GT(amsii_statement("%s", sql), 0);
  return FetchAMSII_CD("fx()", rows);
}

struct CountCase {
  const char* name;
  const char* sql;
  int result;
  int missing;
  const char* log_text;  // nullptr: no log entry
};
// The flag tells whether the statement ran, not whether its result was usable: the case with
// result -3 still expects 0, and only the missing table expects 1.
const CountCase kCountCases[] = {
    {"MissingStateTableCountsNoRows", "SELECT count(*) FROM zp5_5", 0, 1, nullptr},
    {"EmptyTableClearsTheFlag", "SELECT count(*) FROM als_10", 0, 0, nullptr},
    {"OneCount", "SELECT count(*) FROM zp5_0", 14, 0, nullptr},
    {"IndexPreloadStatusRows", "LOAD INDEX INTO CACHE zp5_0", 0, 0, nullptr},
    {"TwoRowsAreNoCount", "SELECT zp5 FROM zp5_0 WHERE apz < 3", -3, 0, "Not count(*) result"},
    {"ATextReadsAsZero", "SELECT nam FROM cnm WHERE cnm = 1", 0, 0, nullptr},
    {"ANumberTextReadsAsItsValue", "SELECT '42'", 42, 0, nullptr},
};

class CountAmsii : public AmsiiQuery, public testing::WithParamInterface<CountCase> {};

TEST_P(CountAmsii, ReturnsTheCountAndFlag) {
  const CountCase& c = GetParam();
  const auto [rc, missing] = count(c.sql);
  EXPECT_EQ(rc, c.result);
  EXPECT_EQ(missing, c.missing);
  if (c.log_text == nullptr) {
    // A missing table must count as no rows silently, so here the absence of any error entry is
    // part of the result.
    EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
  } else {
    EXPECT_NE(log().find(c.log_text), std::string::npos) << log();
  }
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Statements, CountAmsii, testing::ValuesIn(kCountCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AmsiiQuery, AFailedStatementLogsItsErrorNumberAndStatement) {
  const auto [rc, missing] = count("SELEKT 1");
  EXPECT_EQ(rc, kAmsiiStatementFailed);
  EXPECT_NE(log().find("*** ERROR 1064 *** fx() ***\nSELEKT 1\n"), std::string::npos) << log();
}

TEST_F(AmsiiQuery, FetchWritesQueryRows) {
  // No result code is -9, so a count that was never written cannot pass for a real one.
  int rows = -9;
  EXPECT_EQ(fetch("SELECT zp5, fno FROM zp5_0 WHERE apz IN (4, 9) ORDER BY apz", &rows), "10001\t3600\r\n14201\t3640\r\n");
  EXPECT_EQ(rows, 2);
}

TEST_F(AmsiiQuery, NullFieldsComeOutEmpty) {
  int rows = -9;
  // BROADWAY has neither suffix nor directionals.
  EXPECT_EQ(fetch("SELECT sfx, sdr, aps FROM str_0 WHERE aps = 3", &rows), "\t\t3\r\n");
  EXPECT_EQ(rows, 1);
}

TEST_F(AmsiiQuery, FetchWithoutRowsIsEmpty) {
  int rows = -9;
  EXPECT_EQ(fetch("SELECT zp5 FROM zp5_0 WHERE apz = 999", &rows), "");
  EXPECT_EQ(rows, 0);
}

// The missing table that CountAMSII reports quietly through its flag is an ordinary failure here:
// count -1, empty text and a log entry with 1146.
TEST_F(AmsiiQuery, FetchOfAMissingTableFails) {
  int rows = 0;
  EXPECT_EQ(fetch("SELECT zp5 FROM zp5_5", &rows), "");
  EXPECT_EQ(rows, kAmsiiStatementFailed);
  EXPECT_NE(log().find("*** ERROR 1146 *** fx() ***"), std::string::npos) << log();
}

TEST_F(AmsiiQuery, AResultLargerThanTheRowsBufferIsOneBufferOverflow) {
  int rows = 0;
  // 200 rows of 1000 characters: more than the 128 KiB rows buffer.
  const std::string text = fetch("SELECT REPEAT('X', 1000) FROM seq_1_to_200", &rows);
  // Each row takes 1002 bytes with its CR LF, so 130 rows (130,260 bytes) fit into 131,072 and the
  // 131st does not. The rows already written must not come back as a partial result.
  EXPECT_EQ(rows, kAmsiiBadShape);
  EXPECT_EQ(text, "");
  // The overflow is logged for the whole result, not again for each further row that is read and
  // dropped.
  EXPECT_EQ(occurrences(log(), "Buffer Overflow"), 1) << log();
  // The connection is still usable: the rest of the rows were read.
  EXPECT_EQ(fetch("SELECT 1", &rows), "1\r\n");
}

TEST_F(AmsiiQuery, ACallersBufferCountsItsCapacityWithTheFinalNul) {
  amsii_statement("SELECT 'ABCDEFG'");  // "ABCDEFG\r\n" and NUL: 10 bytes
  char exact[10];
  int rows = 0;
  EXPECT_STREQ(FetchAMSII("fx()", &rows, exact, sizeof exact), "ABCDEFG\r\n");
  EXPECT_EQ(rows, 1);
  // Nine bytes would hold the seven letters and CR LF but not the NUL, so the whole result is
  // refused rather than cut.
  char small[9];
  EXPECT_STREQ(FetchAMSII("fx()", &rows, small, sizeof small), "");
  EXPECT_EQ(rows, kAmsiiBadShape);
}

TEST_F(AmsiiQuery, CommaListOfAllValues) {
  int rows = -9;
  // ZIP key 1 has city key 3, and key 4 has city key 1. Nothing marks where a row ends, so a
  // caller must know the number of fields; the count is of rows (2), not values (4).
  EXPECT_EQ(fetch_cd("SELECT apz, apc FROM zp5_0 WHERE apz IN (1, 4) ORDER BY apz", &rows), "1,3,4,1");
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(fetch_cd("SELECT apz FROM zp5_0 WHERE apz = 999", &rows), "");
  EXPECT_EQ(rows, 0);
}

// Skipping the statement is right only where the empty list makes the whole condition false, as it
// does alone or joined by AND. Beside OR the other side could still match, so that statement goes
// to the server.
TEST_F(AmsiiQuery, AnEmptyInListRunsNoStatement) {
  int rows = -9;
  EXPECT_EQ(fetch_cd("SELECT apz FROM zp5_0 WHERE apc IN ()", &rows), "");
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(fetch_cd("SELECT apz FROM zp5_0 WHERE fno IN ( ) AND svc & 1", &rows), "");
  EXPECT_EQ(rows, 0);
  // The server refuses an empty list as a syntax error, so a log without errors shows that neither
  // statement was sent.
  EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
  // A literal that reads "IN ()" is data, not an empty list.
  EXPECT_EQ(fetch_cd("SELECT 'IN ()'", &rows), "IN ()");
  EXPECT_EQ(rows, 1);
  // NOT IN () and a condition with OR are run as written.
  fetch_cd("SELECT apz FROM zp5_0 WHERE apz = 4 OR apc IN ()", &rows);
  // The failure comes from the server's refusal of the empty list, which proves that the statement
  // was sent unchanged.
  EXPECT_EQ(rows, kAmsiiStatementFailed);
}

TEST_F(AmsiiQuery, EscapedTextReachesTheServerAsData) {
  const std::string hostile = "O'BRIEN \\' OR '1'='1\" --\x01\t\n;";
  char literal[256];
  ASSERT_GT(amsii_escape(literal, sizeof literal, hostile), 0);
  int rows = 0;
  ASSERT_GT(amsii_statement("SELECT '%s'", literal), 0);
  // Control characters are dropped; everything else arrives unchanged.
  EXPECT_STREQ(FetchAMSII("fx()", &rows, nullptr, 0), "O'BRIEN \\' OR '1'='1\" --;\r\n");
  // As a condition it matches a name, never every row.
  ASSERT_GT(amsii_statement("SELECT count(*) FROM cnm WHERE nam = '%s'", literal), 0);
  EXPECT_EQ(CountAMSII("fx()", nullptr), 0);
}

TEST(AmsiiRc, EveryCodeHasAName) {
  EXPECT_STREQ(amsii_rc_name(kAmsiiOk), "ok");
  EXPECT_STREQ(amsii_rc_name(kAmsiiStatementFailed), "statement failed");
  EXPECT_STREQ(amsii_rc_name(kAmsiiNoResult), "no result set");
  EXPECT_STREQ(amsii_rc_name(kAmsiiBadShape), "unexpected result shape");
  EXPECT_STREQ(amsii_rc_name(kAmsiiTooManyRows), "too many rows");
  EXPECT_STREQ(amsii_rc_name(-9), "unknown");
}

TEST(AmsiiEscape, WithoutAConnectionEscapesQuotesAndBackslashes) {
  char out[32];
  // Of the eight input characters the last is dropped as a control character; the remaining seven
  // gain three backslashes, which makes ten.
  EXPECT_EQ(amsii_escape(out, sizeof out, "A'B\\C\"D\x1f"), 10);
  EXPECT_STREQ(out, "A\\'B\\\\C\\\"D");
  char tiny[4];
  // The escaped text has four characters and needs a fifth byte for the NUL, one more than the
  // capacity.
  EXPECT_EQ(amsii_escape(tiny, sizeof tiny, "A'B"), -1);
  EXPECT_STREQ(tiny, "");
}

TEST_F(AmsiiQuery, AStatementTooLongForTheBufferNeverRuns) {
  const std::string name(amsii_thread_context::kStatementSize, 'A');
  EXPECT_EQ(amsii_statement("SELECT '%s'", name.c_str()), -1);
  // The buffer must be emptied, or a following call would run a cut statement or the one formatted
  // before it.
  EXPECT_STREQ(thread_amsii_context().statement, "");
  EXPECT_NE(log().find("statement too long"), std::string::npos);
}

TEST_F(AmsiiQuery, ExecReturnsTheErrorNumber) {
  EXPECT_EQ(ExecAMSII("DO 1"), 0);
  // 1051 is MySQL's error for dropping an unknown table; ExecAMSII hands the number itself back
  // instead of a code of the layer.
  EXPECT_EQ(ExecAMSII("DROP TABLE no_such_table"), 1051);
  EXPECT_NE(log().find("*** ERROR 1051 *** fx() ***\nDROP TABLE no_such_table\n"), std::string::npos) << log();
}

TEST_F(AmsiiQuery, ConfigDbSetsTheSqlMode) {
  ASSERT_EQ(ConfigDB(), 0);
  int rows = 0;
  // Under this mode a subtraction of unsigned columns may give a negative number instead of an
  // out-of-range error.
  EXPECT_EQ(fetch("SELECT @@SESSION.sql_mode", &rows), "NO_UNSIGNED_SUBTRACTION\r\n");
}

// After the program's own close_ams_db the statements fail and no reconnection brings them back,
// unlike after a connection ended by the server.
TEST_F(AmsiiQuery, ALostConnectionFailsEveryLaterStatement) {
  ASSERT_EQ(close_ams_db(), 0);
  const auto [rc, missing] = count("SELECT 1");
  EXPECT_EQ(rc, kAmsiiStatementFailed);
  int rows = 0;
  fetch("SELECT 1", &rows);
  EXPECT_EQ(rows, kAmsiiStatementFailed);
}

// Nothing listens on port 1 of the test machine: connections are refused.
int closed_port() { return 1; }

// Ends the calling thread's connection from the database server's side, as
// a restart of that server does.
void kill_thread_connection() {
  const unsigned long id = mysql_thread_id(thread_amsii_context().connection);
  ASSERT_EQ(amsii_test::admin_sql("KILL CONNECTION " + std::to_string(id)), "");
}

TEST_F(AmsiiQuery, AConnectionTheServerEndedIsMadeAnewAndTheStatementRunsAgain) {
  const unsigned long before = mysql_thread_id(thread_amsii_context().connection);
  kill_thread_connection();
  amsii_begin_unit();
  EXPECT_EQ(count("SELECT count(*) FROM zp5_0"), std::make_pair(14, 0)) << log();
  // The server gives each connection its own id, so a changed id shows that the count came over a
  // new connection.
  EXPECT_NE(mysql_thread_id(thread_amsii_context().connection), before);
  EXPECT_FALSE(amsii_unit_lost());
  EXPECT_TRUE(amsii_data_up());
  // The new connection has the SQL mode of every connection.
  int rows = 0;
  EXPECT_EQ(fetch("SELECT @@SESSION.sql_mode", &rows), "NO_UNSIGNED_SUBTRACTION\r\n");
  EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
}

// A database server that stays away: the unit's statements fail (the
// reconnection tried once, not per statement), the outage is logged once,
// and the first unit after the server is back runs again.
TEST_F(AmsiiQuery, AnOutageFailsTheUnitOnceAndEndsWhenTheServerIsBack) {
  amsii_thread_context& ctx = thread_amsii_context();
  const int port = ctx.server_port;
  kill_thread_connection();
  // The reconnection takes its port from the thread's context, so changing it here makes every new
  // attempt fail while the real server keeps running.
  ctx.server_port = closed_port();  // the server is gone
  amsii_begin_unit();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(count("SELECT 1").first, kAmsiiStatementFailed);
  int rows = 0;
  fetch("SELECT 1", &rows);
  EXPECT_EQ(rows, kAmsiiStatementFailed);
  fetch_cd("SELECT 1", &rows);
  EXPECT_EQ(rows, kAmsiiStatementFailed);
  // One reconnection's pauses, not three.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2 * amsii_reconnect_ms()));
  EXPECT_TRUE(amsii_unit_lost());
  EXPECT_FALSE(amsii_data_up());
  EXPECT_FALSE(amsii_check_connection());
  // A new unit may try to reconnect again. It fails too, yet the log must still hold a single
  // entry for the outage.
  amsii_begin_unit();
  EXPECT_EQ(count("SELECT 1").first, kAmsiiStatementFailed);
  EXPECT_EQ(occurrences(log(), "AMS-II data connection down"), 1) << log();

  ctx.server_port = port;  // the server is back
  // The restored port takes effect with a new unit; the lost one had already given up
  // reconnecting.
  amsii_begin_unit();
  EXPECT_EQ(count("SELECT 7").first, 7) << log();
  EXPECT_FALSE(amsii_unit_lost());
  EXPECT_TRUE(amsii_data_up());
  EXPECT_TRUE(amsii_check_connection());
  EXPECT_EQ(occurrences(log(), "AMS-II data connection up again"), 1) << log();
}

// Connecting: ports, host texts and the account settings.
class AmsiiConnect : public testing::Test {
 protected:
  // Unlike the fixture above, this one does not connect, so each test makes the connection attempt
  // itself.
  amsii_env env_{amsii_test::kTestUniverseDatabase};
};

TEST_F(AmsiiConnect, AWrongPortFailsAfterTenAttempts) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(connect_ams_db("127.0.0.1", closed_port()), -1);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Ten attempts have nine gaps between them; a pause of one millisecond in each gives this lower
  // bound.
  EXPECT_GE(elapsed, std::chrono::milliseconds(9));
  const std::string log = env_.log();
  EXPECT_NE(log.find("*** ERROR -1 *** " + std::string(amsii_test::kTestUniverseDatabase) + " ***\nconnect_ams_db\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\n\tCheck the mynuv service -- has it been started?\n"), std::string::npos);
  EXPECT_NE(log.find("\n\tCheck startup type -- is it automatic?\n"), std::string::npos);
  // The database name is spelled out here but comes from the constant in the first check, so
  // renaming the test database means changing this text as well.
  EXPECT_NE(log.find("\n\t host: 127.0.0.1, port: 1 DB: nuv_universe \n"), std::string::npos) << log;
  EXPECT_FALSE(thread_amsii_context().connected);
}

TEST_F(AmsiiConnect, ThePasswordIsNeverLogged) {
  // The wrong password makes the login fail, which forces the log entry that could reveal it.
  nuvtest::scoped_env password("NUV_AMS_PASSWORD", "Sekr1t-Pa55word");
  EXPECT_EQ(connect_ams_db(env_.db().host.c_str(), static_cast<int>(env_.db().port)), -1);
  // This shows that the failure was logged; without it the next check would also pass on an empty
  // log.
  EXPECT_NE(env_.log().find("connect_ams_db"), std::string::npos);
  EXPECT_EQ(env_.log().find("Sekr1t-Pa55word"), std::string::npos) << env_.log();
}

TEST_F(AmsiiConnect, AServerThreadConnectsWithTheStoredHostAndPort) {
  amsii_store_server(env_.db().host, static_cast<int>(env_.db().port));
  EXPECT_EQ(connect_ams_db_thread(), 0) << env_.log();
  EXPECT_TRUE(thread_amsii_context().connected);
  int rows = 0;
  EXPECT_EQ(fetch("SELECT @@SESSION.sql_mode", &rows), "NO_UNSIGNED_SUBTRACTION\r\n");
}

TEST_F(AmsiiConnect, AServerThreadWithoutAStoredHostUsesSvcHost) {
  amsii_store_server("", 1);
  std::snprintf(nuv_config.SVC_HOST, sizeof nuv_config.SVC_HOST, "127.0.0.2");
  EXPECT_EQ(connect_ams_db_thread(), -1);
  // The fallback host is also stored, so later threads find it; the refused port 1 makes the
  // attempt fail and log the host it used.
  EXPECT_EQ(amsii_stored_host(), "127.0.0.2");
  EXPECT_NE(env_.log().find("host: 127.0.0.2, port: 1 DB:"), std::string::npos) << env_.log();
  // nuv_config is shared by the whole process, so the changed host must not reach later tests.
  config_reset_defaults();
}

}  // namespace

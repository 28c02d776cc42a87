// The project database: connections, query layer, list tables, statistics
// and project exports, against the test database server.
#include "lists/project_db.h"

#include <gtest/gtest.h>

#include "lists/export_cursor.h"
#include "lists/list_tables.h"
#include "lists/project_db_test_support.h"

namespace {

// The name field becomes the suffix of the generated test name, so it must be unique and hold only
// letters, digits and underscores.
struct SpecCase {
  const char* name;
  const char* spec;
  const char* host;
  int port;
};
// The last two cases fail in different ways: "33x" is not a number to its end, while 70000 parses
// but lies above 65535. Both must fall back to the default without spoiling the host.
constexpr SpecCase kSpecCases[] = {
    {"no_port", "dbhost", "dbhost", 7502},
    {"port_zero", "dbhost:0", "dbhost", 7502},
    {"port", "dbhost:3306", "dbhost", 3306},
    {"port_not_a_number", "dbhost:33x", "dbhost", 7502},
    {"port_too_large", "dbhost:70000", "dbhost", 7502},
};
class ServerSpec : public testing::TestWithParam<SpecCase> {};
TEST_P(ServerSpec, SplitsHostAndPort) {
  const server_spec s = parse_server_spec(GetParam().spec);
  EXPECT_EQ(s.host, GetParam().host);
  EXPECT_EQ(s.port, GetParam().port);
}
INSTANTIATE_TEST_SUITE_P(Specs, ServerSpec, testing::ValuesIn(kSpecCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct NameCase {
  const char* name;
  const char* database;
  bool valid;
};
// The 64 and 65 letter names sit on either side of the length limit. The others each carry a
// character that could end or split a quoted or qualified name, or have no characters at all.
constexpr NameCase kNameCases[] = {
    {"letters_digits_underscore", "Prj_2026", true},
    {"sixty_four", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},
    {"sixty_five", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"empty", "", false},
    {"backtick", "x`; DROP DATABASE mysql; --", false},
    {"dot", "prj.prj", false},
    {"blank", "my prj", false},
};
class DatabaseName : public testing::TestWithParam<NameCase> {};
TEST_P(DatabaseName, OnlyPlainNamesAreAccepted) {
  EXPECT_EQ(valid_database_name(GetParam().database), GetParam().valid);
}
INSTANTIATE_TEST_SUITE_P(Names, DatabaseName, testing::ValuesIn(kNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The list number a new list gets, by the lists rows and stage tables that
// are there before.
struct NumberCase {
  const char* name;
  int lists;           // rows 1001, 1002, ... in lists
  int stage1003_rows;  // -1: no stgi1003
  long expected;
  bool stage1003_left;  // stgi1003 still there afterwards
};
// With two lists, rows 1001 and 1002 exist and 1003 is next. A stage table stgi1003 that holds
// rows pushes the number on to 1004; an empty one does not. In the empty project 1001 is taken, so
// stgi1003 never comes into being.
constexpr NumberCase kNumberCases[] = {
    {"empty_project", 0, -1, 1001, false},
    {"after_two_lists", 2, -1, 1003, true},
    {"stage_with_rows_is_passed", 2, 3, 1004, true},
    {"empty_stage_is_dropped_and_reused", 2, 0, 1003, true},
};
class ListNumber : public ProjectDbTest, public testing::WithParamInterface<NumberCase> {};
TEST_P(ListNumber, TakesTheFirstFreeNumber) {
  const NumberCase& c = GetParam();
  for (int i = 0; i < c.lists; ++i) exec("INSERT INTO lists (apr, name) VALUES (" + std::to_string(1001 + i) + ",'x')");
  if (c.stage1003_rows >= 0) {
    ASSERT_EQ(create_stage_table(1003), 0);
    for (int r = 1; r <= c.stage1003_rows; ++r) {
      exec("INSERT INTO stgi1003 (apk) VALUES (" + std::to_string(r) + ")");
    }
  }
  EXPECT_EQ(CreateListTable(), c.expected);
  // Whatever number is taken, its stage table must exist and be empty.
  EXPECT_EQ(value("SELECT count(*) FROM stgi" + std::to_string(c.expected)), "0");
  long rows = 0;
  // Tells whether the table exists: count(*) answers one row even for an empty table, while a
  // missing one gives -3. The quiet flag keeps that expected failure out of the log.
  FetchProject("test", "SELECT count(*) FROM stgi1003", &rows, true);
  EXPECT_EQ(rows == 1, c.stage1003_left);
}
INSTANTIATE_TEST_SUITE_P(Numbers, ListNumber, testing::ValuesIn(kNumberCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The list has a stage table and a lists row but no attribute table, and the first drop still
// returns 0. The second finds the stage table gone and returns 1.
TEST_F(ProjectDbTest, DropListWithoutAttributeTableCountsNoFailure) {
  ASSERT_EQ(create_stage_table(1001), 0);
  ASSERT_EQ(insert_list_row(1001, "", "a", 1, 0, "desc"), 0);
  EXPECT_EQ(DropList(1001), 0);
  EXPECT_EQ(value("SELECT count(*) FROM lists"), "0");
  EXPECT_EQ(DropList(1001), 1) << "a missing stage table counts";
}

TEST_F(ProjectDbTest, StageIndexesAreCreatedInOrder) {
  ASSERT_EQ(create_stage_table(1001), 0);
  EXPECT_EQ(create_stage_indexes(1001), 0);
  // The statistics view has a row for each column of an index, so only the distinct names give the
  // number of indexes.
  EXPECT_EQ(value("SELECT count(DISTINCT index_name) FROM information_schema.statistics WHERE table_schema='" +
                  database_ + "' AND table_name='stgi1001'"),
            "9");
  EXPECT_EQ(create_stage_indexes(1001), -1) << "the first index exists already";
}

TEST_F(ProjectDbTest, NextKeyFollowsTheHighestKey) {
  ASSERT_EQ(create_stage_table(1001), 0);
  // Starts at a value that is no valid answer, so the 0 below proves that the call wrote it.
  long key = -5;
  ASSERT_EQ(GetNextApk(1001, &key), 0);
  EXPECT_EQ(key, 0);
  exec("INSERT INTO stgi1001 (apk) VALUES (250)");
  ASSERT_EQ(GetNextApk(1001, &key), 0);
  EXPECT_EQ(key, 251);
  // List 1999 has no stage table, which is an error and not an empty list.
  EXPECT_EQ(GetNextApk(1999, &key), -1);
}

TEST_F(ProjectDbTest, ListRowStoresNameAndDescriptionAsGiven) {
  // Quote, backslash, double quote and comment marks would each damage a statement built without
  // escaping.
  const std::string name = "O'Brien\\list\"; --";
  const std::string stored = stored_description("TYPE=3\n", "a,b,'c'");
  ASSERT_EQ(insert_list_row(1001, "Add PAVE", name.c_str(), 2, 10, stored), 0);
  EXPECT_EQ(value("SELECT name FROM lists"), name);
  // The header line follows the description after one more line feed, wrapped as <hdr=...>. The
  // commas in it survive value(), since the comma-joined fetch removes only the final one.
  EXPECT_EQ(value("SELECT impdef FROM lists"), "TYPE=3\n\n<hdr=a,b,'c'>");
  // Only the last word of "Add PAVE" reaches this column.
  EXPECT_EQ(value("SELECT amsvno FROM lists"), "PAVE");
  EXPECT_EQ(value("SELECT concat(first, '/', count) FROM lists"), "2/10");
}

// Both limits are inclusive: 25 bytes of name and 8192 of description fit, one more of either does
// not.
TEST(ListRowFits, RefusesLongNamesAndDescriptions) {
  EXPECT_TRUE(list_row_fits(std::string(25, 'n'), std::string(8192, 'd')));
  EXPECT_FALSE(list_row_fits(std::string(26, 'n'), "d"));
  EXPECT_FALSE(list_row_fits("n", std::string(8193, 'd')));
}

TEST_F(ProjectDbTest, StatisticsOfAnEmptyListAreZeroWithValidDpv) {
  ASSERT_EQ(create_stage_table(1001), 0);
  ASSERT_EQ(insert_list_row(1001, "", "a", 1, 0, "d"), 0);
  // Sets two columns to wrong values first, so the result shows that they are recomputed and not
  // just left at their defaults.
  exec("UPDATE lists SET zip4=9, dpvvalid=0");
  ASSERT_EQ(UpdateListStats(1001), 0);
  // concat_ws skips NULL, so a column left NULL would shorten the list and fail the comparison.
  EXPECT_EQ(value("SELECT concat_ws(',',count,zip4,crt,zip5,hexact,hdefault,rexact,rdefault,lacs,dpv,dpvvalid,ews,"
                  "slk,rdi) FROM lists"),
            "0,0,0,0,0,0,0,0,0,0,1,0,0,0");
}

TEST_F(ProjectDbTest, StatisticsCountEachCondition) {
  ASSERT_EQ(create_stage_table(1001), 0);
  ASSERT_EQ(insert_list_row(1001, "", "a", 1, 0, "d"), 0);
  // apk, f12 (input ZIP), erc, typ, uk4, dpv
  const char* rows[] = {
      "1,'12345','****','H','[0]11HG','89'",  // zip4 exact highrise, SuiteLink, RDI
      "2,'12345','***','H','[0]D','89'",      // zip4 default highrise
      "3,'12345','***','R','[0]R.','89'",     // zip4 exact rural, LACS
      "4,'12345','***','R','[0]RD','89'",     // zip4 default rural
      "5,'12345','**','S','[0]S','64'",       // crt
      "6,'','E412','','<<EWS>>',NULL",        // no input ZIP, EWS, no DPV
      "7,'12345','E421','','<<4F>>','255'",   // last line failed, reset DPV
      "8,'12345','E101','','','4'",           // not coded, has ZIP
  };
  for (const char* r : rows) exec(std::string("INSERT INTO stgi1001 (apk,f12,erc,typ,uk4,dpv) VALUES (") + r + ")");
  ASSERT_EQ(UpdateListStats(1001), 0);
  // count zip4 crt zip5 hexact hdefault rexact rdefault lacs dpv dpvvalid ews slk rdi
  EXPECT_EQ(value("SELECT concat_ws(',',count,zip4,crt,zip5,hexact,hdefault,rexact,rdefault,lacs,dpv,dpvvalid,ews,"
                  "slk,rdi) FROM lists"),
            "8,4,5,6,1,1,1,1,1,4,0,1,1,1");
}

TEST_F(ProjectDbTest, ResultLargerThanTheBufferGivesMinusThreeAndNoText) {
  long rows = 0;
  const std::string text =
      FetchProject("test", "SELECT REPEAT('x', 40000) UNION ALL SELECT REPEAT('y', 40000)", &rows, false);
  EXPECT_EQ(rows, kFetchOverflowOrMissing);
  EXPECT_EQ(text, "");
  FetchProject("test", "SELECT REPEAT('x', 65533)", &rows, false);
  EXPECT_EQ(rows, 1) << "65,533 bytes, CR LF and the NUL fill the buffer exactly";
  // One byte more makes 65,536 with CR LF, which leaves no room for the NUL.
  FetchProject("test", "SELECT REPEAT('x', 65534)", &rows, false);
  EXPECT_EQ(rows, kFetchOverflowOrMissing);
}

TEST_F(ProjectDbTest, TextResultsAreTabSeparatedRowsWithCrLf) {
  long rows = 0;
  // NULL and the empty string look the same in the text: both rows show two tabs in succession.
  EXPECT_STREQ(FetchProject("test", "SELECT 1, NULL, 'a' UNION ALL SELECT 2, '', 'b'", &rows, false),
               "1\t\ta\r\n2\t\tb\r\n");
  EXPECT_EQ(rows, 2);
  // Rows run together in this form, so field and row borders cannot be told apart; it suits single
  // values.
  EXPECT_STREQ(FetchProject_CD("test", "SELECT 1, 'a' UNION ALL SELECT 2, 'b'", &rows, false), "1,a,2,b");
  EXPECT_STREQ(FetchProject2("test", "SELECT 'second'", &rows), "second\r\n");
  // The same missing table gives -3 when quiet and -1 when not.
  FetchProject("test", "SELECT * FROM no_such_table", &rows, true);
  EXPECT_EQ(rows, kFetchOverflowOrMissing);
  FetchProject("test", "SELECT * FROM no_such_table", &rows, false);
  EXPECT_EQ(rows, kFetchQueryFailed);
}

TEST_F(ProjectDbTest, EveryByteFromOneTo255IsStoredAsItIs) {
  ASSERT_EQ(create_stage_table(1001), 0);
  std::string bytes;
  // Stops at 254 because f1 holds 254 bytes, as the next test shows; byte 255 goes into f2. NUL is
  // left out. The run includes the quote, the backslash, CR, LF and the comma, so it tests the
  // escaping and the fetch together.
  for (int b = 1; b < 255; ++b) bytes += static_cast<char>(b);
  std::string sql = "INSERT INTO stgi1001 (apk, f1, f2) VALUES (1,'";
  append_escaped(sql, bytes);
  sql += "','\xff')";
  exec(sql);
  EXPECT_EQ(value("SELECT f1 FROM stgi1001"), bytes);
  EXPECT_EQ(value("SELECT f2 FROM stgi1001"), "\xff");
}

TEST_F(ProjectDbTest, ValueWiderThanItsColumnFailsAndIsNeverCut) {
  ASSERT_EQ(create_stage_table(1001), 0);
  EXPECT_NE(ExecuteProject(("INSERT INTO stgi1001 (apk, f1) VALUES (1,'" + std::string(255, 'w') + "')").c_str(), true),
            0);
  // The failed insert must leave no row, not one with a shortened value. The 254 byte insert after
  // it shows that the width was the only cause.
  EXPECT_EQ(value("SELECT count(*) FROM stgi1001"), "0");
  exec("INSERT INTO stgi1001 (apk, f1) VALUES (1,'" + std::string(254, 'w') + "')");
}

TEST_F(ProjectDbTest, CallerClauseRunsAsOneStatementOnly) {
  ASSERT_EQ(create_stage_table(1001), 0);
  exec("INSERT INTO stgi1001 (apk, f1) VALUES (1,'a'),(2,'b')");
  int32_t list = 1001;
  EXPECT_EQ(NUVGetListCount(&list, "WHERE f1 = 'b'"), 1);
  // The semicolon reaches the server as part of a single statement, which is a syntax error as a
  // whole.
  EXPECT_EQ(NUVGetListCount(&list, "WHERE 1=1; DROP TABLE lists"), -2);
  EXPECT_NE(NUVExecuteProject("DELETE FROM stgi1001 WHERE apk=1; DROP TABLE lists"), 0);
  EXPECT_EQ(value("SELECT count(*) FROM lists"), "0") << "lists is still there";
  // Still two rows, so the DELETE before the semicolon did not run either.
  EXPECT_EQ(value("SELECT count(*) FROM stgi1001"), "2");
}

TEST_F(ProjectDbTest, CreateRefusesDatabaseNamesThatAreNotPlain) {
  // The null arguments are enough here because SetUp has already connected. An invalid name and an
  // existing database give the same code.
  EXPECT_EQ(NUVPrjCreate(nullptr, nullptr, nullptr, "x`; DROP TABLE lists; --"), -2);
  EXPECT_EQ(NUVPrjCreate(nullptr, nullptr, nullptr, ""), -2);
  EXPECT_EQ(NUVPrjCreate(nullptr, nullptr, nullptr, database_.c_str()), -2) << "exists already";
  EXPECT_EQ(NUVPrjOpen(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), "x`y"), -1);
}

TEST_F(ProjectDbTest, OpenAddsTheSlkColumnToAnOlderListsTable) {
  // Recreates a lists table without the column, which opening the project again must add.
  exec("ALTER TABLE lists DROP COLUMN slk");
  ASSERT_EQ(NUVPrjOpen(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), database_.c_str()), 0);
  long rows = 0;
  FetchProject("test", "SELECT slk FROM lists", &rows, false);
  // A missing column would fail the query with -1; 0 means that the query ran and the table is
  // empty.
  EXPECT_EQ(rows, 0);
}

TEST_F(ProjectDbTest, ELotStatsCountCodedRowsWithAnELotCode) {
  ASSERT_EQ(create_stage_table(1001), 0);
  // The five rows vary both the code and the coding result, and just two of them may count. The
  // missing stage table of list 1999 gives -2 rather than 0.
  exec(
      "INSERT INTO stgi1001 (apk, f30, erc) VALUES (1,'4D0012','****'),(2,'4D0000','****'),(3,'1A0003','***'),"
      "(4,'1A0004','**'),(5,'7','****')");
  int32_t list = 1001;
  EXPECT_EQ(NUVGeteLOTStats(&list), 2);
  list = 1999;
  EXPECT_EQ(NUVGeteLOTStats(&list), -2);
}

TEST_F(ProjectDbTest, ExportCursorStreamsRowsInTheGivenOrder) {
  ASSERT_EQ(create_stage_table(1001), 0);
  // The values of f7 and f11 sort the rows differently, so the order of the fetched rows tells
  // which sort was used.
  exec("INSERT INTO stgi1001 (apk, f7, f11) VALUES (1,'c','z'),(2,'a','y'),(3,'b','x')");
  EXPECT_EQ(open_export_cursor("test", 1001, "WHERE apk > 1", nullptr), 2);
  stage_row row;
  ASSERT_EQ(fetch_export_row(row), 0);
  // With no order given, row 3 comes before row 2. That agrees with f11 (x before y) and rules out
  // f7 and ascending apk.
  EXPECT_STREQ(row[0], "3");
  EXPECT_EQ(row[40], nullptr) << "ano is NULL";
  ASSERT_EQ(fetch_export_row(row), 0);
  EXPECT_STREQ(row[0], "2");
  // The end of the rows is reported as -1, not as an empty row.
  EXPECT_EQ(fetch_export_row(row), -1);
  close_export_cursor();
  EXPECT_EQ(open_export_cursor("test", 1001, "", "ORDER BY f7"), 3);
  ASSERT_EQ(fetch_export_row(row), 0);
  // Sorted by f7 the first row is the one with 'a', apk 2. Two rows are left unread on purpose for
  // the close below.
  EXPECT_STREQ(row[0], "2");
  close_export_cursor();  // drops the rest; the connection is usable again
  EXPECT_EQ(value("SELECT count(*) FROM stgi1001"), "3");
  EXPECT_EQ(open_export_cursor("test", 1999, "", nullptr), 0) << "a missing table has no rows";
  EXPECT_EQ(open_export_cursor("test", 1001, "WHERE nonsense(", nullptr), -1);
}

TEST_F(ProjectDbTest, ProjectsAreInsertedAndRenamedOnTheirOwnConnection) {
  // The prj database is shared by test runs and outlives the fixture, so it is created only if
  // missing, and the test deletes just its own row at the end.
  exec("CREATE DATABASE IF NOT EXISTS prj");
  exec("CREATE TABLE IF NOT EXISTS prj.prj (prj int NOT NULL, name varchar(64) NOT NULL) DEFAULT CHARSET=latin1");
  // Taking the number from the process id, 900000 to 900999, makes a clash between parallel runs
  // unlikely.
  int32_t number = 900000 + getpid() % 1000;
  const std::string name = "Smith's \"list\"";
  ASSERT_EQ(NUVInsertPrj(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), name.c_str(), &number), 0);
  const std::string where = " FROM prj.prj WHERE prj=" + std::to_string(number);
  EXPECT_EQ(value("SELECT name" + where), name);
  // The statement text in the new name must be stored as plain data, and prj.prj must still answer
  // afterwards.
  ASSERT_EQ(NUVRenamePrj(spec_.c_str(), db_.user.c_str(), db_.password.c_str(), "x'); DROP TABLE prj; --", &number), 0);
  EXPECT_EQ(value("SELECT name" + where), "x'); DROP TABLE prj; --");
  // The server cannot be reached on this port, so the insert ends with the connection failure
  // code.
  EXPECT_EQ(NUVInsertPrj("127.0.0.1:1", db_.user.c_str(), db_.password.c_str(), "n", &number), -1);
  exec("DELETE" + where);
  EXPECT_EQ(database_, project_database()) << "the project connections stay as they were";
}

TEST_F(ProjectDbTest, PasswordChangeEscapesTheUserAndNeverLogsThePassword) {
  nuvtest::temp_dir dir;
  // Sends the log to a temporary file, so that the test can search what the calls below write.
  NUVLogInit(dir.file("log").c_str(), nullptr, 0);
  // A user left by an aborted run is accepted, since the next call sets the password in either
  // case.
  exec("CREATE USER IF NOT EXISTS 'lmt_pw'@'%' IDENTIFIED BY 'old'");
  EXPECT_EQ(NUVChangePrjPassword("lmt_pw", 424242), 0);
  MYSQL* conn = mysql_init(nullptr);
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(conn, MYSQL_OPT_PROTOCOL, &protocol);
  // Only a fresh login proves the change. The number passed above is the password in its decimal
  // text form.
  EXPECT_NE(mysql_real_connect(conn, db_.host.c_str(), "lmt_pw", "424242", nullptr, db_.port, nullptr, 0), nullptr)
      << mysql_error(conn);
  mysql_close(conn);
  // Unescaped, the quotes would turn the user name into a condition. The call has to fail, and its
  // failure produces the log entry examined below.
  EXPECT_EQ(NUVChangePrjPassword("nobody' OR '1'='1", 987654), -1);
  exec("DROP USER 'lmt_pw'@'%'");
  NUVLogInit("/dev/null", nullptr, 0);
  const std::string log = nuvtest::read_file(dir.file("log"));
  // Shows that the failure was logged at all; without this, the missing password in the next check
  // would prove nothing.
  EXPECT_NE(log.find("nobody"), std::string::npos);
  EXPECT_EQ(log.find("987654"), std::string::npos);
}

TEST_F(ProjectDbTest, ProjectListUsesTheProjectListAccount) {
  // Names an account that cannot log in, for the length of this test only. The failure text shows
  // that the project list takes its user from this variable and not from the open project.
  nuvtest::scoped_env user("NUV_PRJLIST_USER", "lmt_nobody");
  EXPECT_STREQ(NUVPrjList(spec_.c_str()), "Load Project Failure -- Service 'radiz' may not have been started.");
  // SetUp had connected the project, so the failed listing has dropped those connections.
  EXPECT_FALSE(project_connected());
}

}  // namespace

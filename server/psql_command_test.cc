// The psql command against the test universe: the rows of one SELECT in
// the painter reply, the failure forms, and what it refuses to run.
#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_test_support.h"
#include "server/command_handlers.h"
#include "server/command_test_support.h"

namespace {

using command_test::commands;

struct SqlCase {
  const char* name;
  const char* request;
  std::string reply;
};

const SqlCase kCases[] = {
    {"OneValue", "<cmd=psqlSELECT 1>", "3     1\r\n"},
    {"NoRows", "<cmd=psqlSELECT 1 FROM DUAL WHERE 1=0>", "0     "},
    {"NullAndEmptyFieldsKeepTheirTab", "<cmd=psqlSELECT NULL,'a',''>", "5     \ta\t\r\n"},
    {"RowsEachEndInCrLf", "<cmd=psqlSELECT 1,2 UNION ALL SELECT 3,4>", "10    1\t2\r\n3\t4\r\n"},
    {"TableOfTheUniverse", "<cmd=psqlselect district from congress where zip=10002 order by low>",
     "8     10\r\n07\r\n"},
    {"ClosingBracketInsideTheStatement", "<cmd=psqlSELECT 2>1>", "3     1\r\n"},
    {"FinalSemicolonAndBlanks", "<cmd=psqlSELECT 1 ;  >", "3     1\r\n"},
    {"JustFitsTheDataArea", "<cmd=psqlSELECT REPEAT('x',65527)>", "65529 " + std::string(65527, 'x') + "\r\n"},
    {"OneByteOverTheDataArea", "<cmd=psqlSELECT REPEAT('x',65528)>", "-1    Too much data 65530 bytes."},
    {"FarOverTheDataArea", "<cmd=psqlSELECT REPEAT('x',70000) UNION ALL SELECT 'y'>",
     "-1    Too much data 70005 bytes."},
    {"TwoStatements", "<cmd=psqlSELECT 1; SELECT 2>",
     "-1    SELECT 1; SELECT 2\npsql runs one statement only: ';' refused\n"},
    {"NotASelect", "<cmd=psqlDELETE FROM congress>",
     "-1    DELETE FROM congress\npsql runs a SELECT statement only\n"},
    {"IntoAFile", "<cmd=psqlSELECT * FROM congress INTO OUTFILE '/tmp/congress'>",
     "-1    SELECT * FROM congress INTO OUTFILE '/tmp/congress'\npsql refuses INTO and LOAD_FILE\n"},
    {"IntoAVariable", "<cmd=psqlSELECT 1 INTO @x>", "-1    SELECT 1 INTO @x\npsql refuses INTO and LOAD_FILE\n"},
    {"NoClosingBracket", "<cmd=psqlSELECT 1", "<unsupported command>"},
};

class PsqlCommand : public commands, public testing::WithParamInterface<SqlCase> {};

TEST_P(PsqlCommand, Replies) {
  const SqlCase& c = GetParam();
  const std::string r = reply(handle_psql, c.request);
  EXPECT_EQ(r.size(), c.reply.size());
  EXPECT_TRUE(r == c.reply) << r.substr(0, 200) << log();
}

INSTANTIATE_TEST_SUITE_P(Statements, PsqlCommand, testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(commands, PsqlFailedStatementGivesTheStatementAndTheServersError) {
  EXPECT_EQ(reply(handle_psql, "<cmd=psqlSELECT nosuch FROM nowhere>"),
            "-1    SELECT nosuch FROM nowhere\nTable 'nuv_universe.nowhere' doesn't exist\n");
  EXPECT_EQ(amsii_test::occurrences(log(), "*** ERROR 1146 *** sql_service() ***"), 1) << log();
}

TEST_F(commands, PsqlIsRefusedToAPeerOffLoopbackAndLogged) {
  auto remote = command_test::client_slot(command_test::kRemotePeer);
  EXPECT_EQ(command_test::reply_of(handle_psql, *remote, "<cmd=psqlSELECT 1>"),
            "-1    SELECT 1\npsql is served to loopback peers only\n");
  EXPECT_NE(log().find("psql from peer 192.0.2.1"), std::string::npos) << log();
}

TEST_F(commands, PsqlRunsUnderTheTimeLimitSetting) {
  const int saved = nuv_config.PSQL_TIMEOUT;
  nuv_config.PSQL_TIMEOUT = 7;
  EXPECT_EQ(reply(handle_psql, "<cmd=psqlSELECT @@max_statement_time>"), "10    7.000000\r\n");
  nuv_config.PSQL_TIMEOUT = saved;
  EXPECT_EQ(reply(handle_psql, "<cmd=psqlSELECT @@max_statement_time>"), "11    10.000000\r\n");
}

TEST_F(commands, PsqlWithoutAConnectionAnswersItsFailureForm) {
  ASSERT_EQ(close_ams_db(), 0);
  EXPECT_EQ(reply(handle_psql, "<cmd=psqlSELECT 1>"), "-1    SELECT 1\nno connection\n");
}

// A function that writes: called from a psql SELECT, it is stopped by the
// read-only transaction, and nothing is written.
class PsqlReadOnly : public commands {
 protected:
  PsqlReadOnly() {
    EXPECT_EQ(amsii_test::admin_sql("CREATE DATABASE " + db_), "");
    EXPECT_EQ(amsii_test::admin_sql("CREATE TABLE " + db_ + ".t (x INT)"), "");
    EXPECT_EQ(amsii_test::admin_sql("CREATE FUNCTION " + db_ + ".f() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO " +
                                    db_ + ".t VALUES (1); RETURN 1; END"),
              "");
  }
  ~PsqlReadOnly() override { amsii_test::admin_sql("DROP DATABASE IF EXISTS " + db_); }
  const std::string db_ = amsii_test::unique_database_name();
};

TEST_F(PsqlReadOnly, AStatementThatWritesIsStopped) {
  const std::string r = reply(handle_psql, "<cmd=psqlSELECT " + db_ + ".f()>");
  EXPECT_EQ(r.rfind("-1    SELECT " + db_ + ".f()\n", 0), 0u) << r;
  EXPECT_NE(r.find("READ ONLY"), std::string::npos) << r;
  EXPECT_EQ(reply(handle_psql, "<cmd=psqlSELECT COUNT(*) FROM " + db_ + ".t>"), "3     0\r\n");
}

}  // namespace

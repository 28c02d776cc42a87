// The product database: connecting, its tables, the retry rule, and the
// small catalogue exports, against the test server.
#include "listproduct/product_db.h"

#include <gtest/gtest.h>

#include "listproduct/product_exports.h"
#include "listproduct/product_schema.h"
#include "listproduct/product_test_support.h"

namespace {

using orvx_test::admin_sql;
using orvx_test::ProductDbTest;

// For a refused text, host and port are unused and hold "" and 0.
struct HostCase {
  const char* name;
  const char* text;
  bool valid;
  const char* host;
  unsigned port;
};
constexpr HostCase kHostCases[] = {
    {"host_alone", "dbhost", true, "dbhost", 7502},
    {"port_zero", "dbhost:0", true, "dbhost", 7502},
    {"colon_only", "dbhost:", true, "dbhost", 7502},
    {"given_port", "dbhost:3306", true, "dbhost", 3306},
    {"letters", "dbhost:33x", false, "", 0},
    {"above_16_bits", "dbhost:70000", false, "", 0},
};
class ProjectHost : public testing::TestWithParam<HostCase> {};
TEST_P(ProjectHost, SplitsHostAndPort) {
  std::string host;
  unsigned port = 0;
  ASSERT_EQ(split_project_host(GetParam().text, &host, &port), GetParam().valid);
  // A refused text promises nothing about the outputs, so they are not compared.
  if (!GetParam().valid) return;
  EXPECT_EQ(host, GetParam().host);
  EXPECT_EQ(port, GetParam().port);
}
INSTANTIATE_TEST_SUITE_P(Texts, ProjectHost, testing::ValuesIn(kHostCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct ColumnsCase {
  const char* name;
  int columns;
  const char* last_columns;  // the columns before ovp
};
// Eleven columns give the same table end as fifteen; only the seventeen-column case ends in u1 and
// u2.
constexpr ColumnsCase kColumnsCases[] = {
    {"fifteen", 15, "f14 f15"},
    {"seventeen", 17, "u1 u2"},
    {"eleven", 11, "f14 f15"},
};
// Uses WithParamInterface because ProductDbTest already brings testing::Test, and TestWithParam
// would add it a second time.
class ListTableColumns : public ProductDbTest, public testing::WithParamInterface<ColumnsCase> {};
TEST_P(ListTableColumns, FollowTheFileColumnCount) {
  ASSERT_EQ(execute_project(list_table_statement(7, list_extra_columns(GetParam().columns))), 0);
  const std::string columns = rows("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position SEPARATOR ' ') "
                                   "FROM information_schema.columns WHERE table_schema='" +
                                   database_ + "' AND table_name='ov_7'");
  const std::string expected = std::string(GetParam().last_columns) + " ovp\n";
  // Compares only the tail: for seventeen columns the last 10 bytes must be "u1 u2 ovp" and the
  // line end. The whole list is printed on failure.
  EXPECT_EQ(columns.substr(columns.size() - expected.size()), expected) << columns;
}
INSTANTIATE_TEST_SUITE_P(Files, ListTableColumns, testing::ValuesIn(kColumnsCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ProductDbTest, FirstOpenMakesTheDatabaseWithItsThreeTables) {
  EXPECT_EQ(rows("SELECT table_name, engine, table_collation FROM information_schema.tables WHERE "
                 "table_schema='" + database_ + "' ORDER BY table_name"),
            "lists\tMyISAM\tlatin1_swedish_ci\nprj_auto\tMyISAM\tlatin1_swedish_ci\n"
            "site_info\tMyISAM\tlatin1_swedish_ci\n");
  // A second open finds it and changes nothing.
  ASSERT_EQ(execute_project("INSERT INTO site_info VALUES ('k','n','v')"), 0);
  // The select now succeeds, so connect_project skips the schema statements; the row inserted
  // above must still be there.
  ASSERT_STREQ(open(), "OK");
  EXPECT_EQ(rows("SELECT site_value FROM " + table("site_info")), "v\n");
}

TEST_F(ProductDbTest, AServerWithoutTheProjectDatabaseIsRefused) {
  // An account that sees no project database is a server without prj.prj.
  ASSERT_EQ(admin_sql("CREATE USER IF NOT EXISTS 'orvx_noprj'@'127.0.0.1' IDENTIFIED BY 'np'"), "");
  close_product_db();
  // This account can neither select the product database nor count prj.prj, so connect_project
  // stops with kConnectNotProject before it runs any schema statement.
  EXPECT_STREQ(orvxPrjOpen(host_text().c_str(), "orvx_noprj", "np", nullptr), "incorrect database type");
  EXPECT_FALSE(product_connected());
  EXPECT_NE(log().find("incorrect database type"), std::string::npos);
}

// The caller gets the server's own words, which must outlive the closed handle, while the password
// must not reach the log.
TEST_F(ProductDbTest, AWrongPasswordGivesTheServerText) {
  close_product_db();
  const std::string text = orvxPrjOpen(host_text().c_str(), db_.user.c_str(), "not-the-password", nullptr);
  EXPECT_NE(text.find("Access denied"), std::string::npos) << text;
  EXPECT_EQ(log().find("not-the-password"), std::string::npos);
}

// The kill ends the session on the server while the client still holds its handle. The next query
// has to bring the connection back, and the checks then look at each restored part: strict mode,
// database and character set.
TEST_F(ProductDbTest, ALostConnectionIsRepairedWithItsSession) {
  const std::string id = std::to_string(mysql_thread_id(product_connection()));
  ASSERT_EQ(admin_sql("KILL CONNECTION " + id), "");
  int64_t mode_is_strict = 0;
  // LIKE yields 1 or 0, which query_number can read as its one number.
  ASSERT_EQ(query_number("test", "SELECT @@session.sql_mode LIKE '%STRICT_ALL_TABLES%'", &mode_is_strict),
            kNumberOk);
  EXPECT_EQ(mode_is_strict, 1);
  int64_t tables = 0;
  ASSERT_EQ(query_number("test", "SELECT COUNT(*) FROM site_info", &tables), kNumberOk);  // database used again
  long count = 0;
  EXPECT_STREQ(fetch_rows("test", "SELECT @@character_set_client", &count, false), "latin1\r\n");
}

// NULL and '' both come out as an empty field, so the text cannot tell them apart. With quiet set,
// a missing table gives the count -3 instead of -1.
TEST_F(ProductDbTest, FetchRowsJoinsFieldsAndRows) {
  long count = 0;
  EXPECT_STREQ(fetch_rows("test", "SELECT 1, NULL, 'a' UNION ALL SELECT 2, '', 'b'", &count, false),
               "1\t\ta\r\n2\t\tb\r\n");
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(fetch_rows("test", "SELECT * FROM no_such_table", &count, true), "");
  EXPECT_EQ(count, kRowsOverflowOrMissing);
}

// Each row fits alone at 40,002 bytes with its CR LF, but both need 80,004, above the limit of
// 65,534. The log names 1 row because only the first had been added when the second was refused.
TEST_F(ProductDbTest, FetchRowsEmptiesTheTextOnOverflow) {
  long count = 0;
  EXPECT_STREQ(fetch_rows("test", "SELECT REPEAT('x', 40000) UNION ALL SELECT REPEAT('y', 40000)", &count, false),
               "");
  EXPECT_EQ(count, kRowsOverflowOrMissing);
  EXPECT_NE(log().find("Buffer Overflow rows(1 cols(1)"), std::string::npos);
}

// Expecting 1 relies on a prj_auto table from which no key has been taken yet.
TEST_F(ProductDbTest, UniqueProjectKeysCountUp) {
  const int32_t first = orvxUniquePrjKey();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(orvxUniquePrjKey(), first + 1);
}

TEST_F(ProductDbTest, TimestampIsTheServersTime) {
  // Fixes CURRENT_TIMESTAMP for this session only, so the expected text holds as long as the same
  // connection stays open.
  ASSERT_EQ(execute_project("SET timestamp=UNIX_TIMESTAMP('2024-02-15 13:45:01')"), 0);
  EXPECT_STREQ(orvxCurrentTimestamp(), "2024-02-15 13:45:01");
  close_product_db();
  EXPECT_STREQ(orvxCurrentTimestamp(), "ERROR: TIMESTAMP");
}

// The quotes are needed even for plain digits, since MySQL does not accept an unquoted name made
// of digits alone.
TEST_F(ProductDbTest, IdentifiersAreQuotedWhole) {
  EXPECT_EQ(sql_identifier("123456"), "`123456`");
  EXPECT_EQ(sql_identifier("a`b"), "`a``b`");
}

struct SvcsCase {
  const char* name;
  const char* mask;
  const char* text;
};
// Masks are decimal sums: 304 is 256 + 32 + 16, and 376 adds 64 and 8 to that. Mask 1 matches no
// service yet is not zero, so it gives the bare prefix with its trailing space rather than the
// "processing only" text.
constexpr SvcsCase kSvcsCases[] = {
    {"none", "0", "CASS/DPV processing only"},
    {"ncoa_elot_rdi", "304", "CASS/DPV NCOA eLOT RDI "},
    {"suite_lacs_by_0x40", "64", "CASS/DPV Suite/LACS"},
    {"suite_lacs_by_0x08", "8", "CASS/DPV Suite/LACS"},
    {"all", "376", "CASS/DPV NCOA eLOT RDI Suite/LACS"},
    {"unknown_bit_only", "1", "CASS/DPV "},
};
class DecodeSvcs : public testing::TestWithParam<SvcsCase> {};
TEST_P(DecodeSvcs, ListsTheServicesInOrder) { EXPECT_STREQ(orvxDecodeSvcs(GetParam().mask), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Masks, DecodeSvcs, testing::ValuesIn(kSvcsCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

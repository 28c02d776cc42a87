// The tracking table against the test database server: the id's form, the
// re-creation, and the failures that must not leak the account.
#include "presort/core/tracking_table.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "presort/core/upd_list.h"
#include "tests/support/test_support.h"

namespace {

struct id_case {
  const char* name;
  const char* id;
  bool valid;
};

// The accepted form has 20 characters: six digits, a dot, six digits, a dot, six digits. Nineteen
// and TwentyOne miss the length by one. The other refused ids, apart from Empty, are 20 characters
// long, so only their content can rule them out; DotsMoved has its first dot at position 8 instead
// of 7.
const id_case kIds[] = {
    {"Digits", "123456.654321.000001", true},      {"Nineteen", "123456.654321.00000", false},
    {"TwentyOne", "123456.654321.0000012", false}, {"Backtick", "123456.654321.00000`", false},
    {"Quote", "123456.654321.00000'", false},      {"Letter", "12345A.654321.000001", false},
    {"DotsMoved", "1234567.54321.000001", false},  {"NoDots", "12345678901234567890", false},
    {"Statement", "1`;DROP TABLE x;-- 1", false},  {"Empty", "", false},
};

class TrackingId : public testing::TestWithParam<id_case> {};

TEST_P(TrackingId, AcceptsOnlyTheForm) {
  EXPECT_EQ(valid_tracking_id(GetParam().id), GetParam().valid);
  if (!GetParam().valid) {
    // This suite prepares no server. A bad id must be answered with kTrackingBadId, not with a
    // connection error, and must leave the caller's table without a connection.
    tracking_table table;
    EXPECT_EQ(open_tracking_table(GetParam().id, &table), kTrackingBadId);
    EXPECT_EQ(table.connection, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, TrackingId, testing::ValuesIn(kIds),
                         [](const auto& info) { return std::string(info.param.name); });

// Inside a backtick-quoted MySQL name two backticks stand for one, so a backtick in the id cannot
// end the name early.
TEST(TrackingIdentifier, DoublesBackticks) { EXPECT_EQ(quoted_identifier("a`b"), "`a``b`"); }

// A port on this machine where nothing listens.
unsigned closed_port() {
  // The zeroed address asks for port 0, which makes the system choose a free port; getsockname
  // then tells which one. The socket never listens and is closed before the number is returned, so
  // a connection attempt finds no listener.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return 1;
  }
  ::close(fd);
  return ntohs(a.sin_port);
}

// Fixture: the project server settings pointing at the test server, the
// database "orvalis" present, the log in a temporary folder.
class TrackingTable : public testing::Test {
 protected:
  void SetUp() override {
    db_ = nuvtest::test_db_settings();
    ASSERT_NE(db_.port, 0u);
    host_ = std::make_unique<nuvtest::scoped_env>("NUV_PROJECT_HOST", db_.host);
    port_ = std::make_unique<nuvtest::scoped_env>("NUV_PROJECT_PORT", std::to_string(db_.port));
    user_ = std::make_unique<nuvtest::scoped_env>("NUV_PROJECT_USER", db_.user);
    password_ = std::make_unique<nuvtest::scoped_env>("NUV_PROJECT_PASSWORD", db_.password);
    admin_ = mysql_init(nullptr);
    // The MySQL client takes the host name localhost as a request for the Unix socket and then
    // ignores the port; forcing TCP makes the port count.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(admin_, MYSQL_OPT_PROTOCOL, &protocol);
    ASSERT_NE(mysql_real_connect(admin_, db_.host.c_str(), db_.user.c_str(), db_.password.c_str(), nullptr, db_.port,
                                 nullptr, 0),
              nullptr)
        << mysql_error(admin_);
    ASSERT_EQ(mysql_query(admin_, "CREATE DATABASE IF NOT EXISTS orvalis"), 0) << mysql_error(admin_);
    char id[32];
    // The process id sets the table name apart from those of other test processes, and the zero
    // padding keeps the id in its 20-character form: process 4321 gives 990000.004321.000000.
    std::snprintf(id, sizeof id, "990000.%06d.000000", int(getpid() % 1000000));
    id_ = id;
    NUVLogInit(dir_.file("ravov.log").c_str(), "", 0);
  }
  void TearDown() override {
    NUVLogInit("", "", 0);
    // Null when SetUp stopped at its port check, because gtest calls TearDown even after a fatal
    // failure there.
    if (admin_ != nullptr) {
      (void)mysql_query(admin_, ("DROP TABLE IF EXISTS orvalis." + quoted_identifier(id_)).c_str());
      mysql_close(admin_);
    }
  }
  // The one value of a query on the admin connection ("" when none).
  std::string value(const std::string& query) {
    // A failed query comes back as text starting with "error", so the comparing assertion fails
    // and prints the server's message.
    if (mysql_query(admin_, query.c_str()) != 0) return "error " + std::string(mysql_error(admin_));
    MYSQL_RES* r = mysql_store_result(admin_);
    MYSQL_ROW row = r != nullptr ? mysql_fetch_row(r) : nullptr;
    // Copied into a string before the result is freed, because row points into memory the result
    // owns.
    std::string v = row != nullptr && row[0] != nullptr ? row[0] : "";
    if (r != nullptr) mysql_free_result(r);
    return v;
  }
  std::string log() const { return nuvtest::read_file(dir_.file("ravov.log")); }

  nuvtest::test_db db_;
  std::unique_ptr<nuvtest::scoped_env> host_, port_, user_, password_;
  MYSQL* admin_ = nullptr;
  std::string id_;
  nuvtest::temp_dir dir_;
};

TEST_F(TrackingTable, CreatesTheTableAndRecreatesItEmpty) {
  tracking_table table;
  ASSERT_EQ(open_tracking_table(id_, &table), kTrackingOk) << log();
  ASSERT_NE(table.connection, nullptr);
  // The row is there so that the count of 0 after the second open proves a re-creation. The table
  // name has no database prefix, so the insert also relies on orvalis being this connection's
  // current database.
  ASSERT_EQ(mysql_query(table.connection, ("INSERT INTO " + quoted_identifier(id_) +
                                           " (parm,seq,sub_seq,val) VALUES ('M',1,0,'F::1::12::123456::1::::1')")
                                              .c_str()),
            0)
      << mysql_error(table.connection);
  EXPECT_EQ(value("SELECT COUNT(*) FROM orvalis." + quoted_identifier(id_)), "1");
  const std::string columns =
      "SELECT GROUP_CONCAT(COLUMN_NAME, ' ', COLUMN_TYPE, ' ', IS_NULLABLE ORDER BY "
      "ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='orvalis' AND "
      "TABLE_NAME='" +
      id_ + "'";
  EXPECT_EQ(value(columns),
            "parm varchar(255) NO,seq int(6) NO,sub_seq int(6) NO,val longtext YES,cnt int(6) YES,det varchar(32) YES");
  EXPECT_EQ(
      value("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA='orvalis' AND TABLE_NAME='" + id_ + "'"),
      "MyISAM");

  tracking_table again;
  ASSERT_EQ(open_tracking_table(id_, &again), kTrackingOk) << log();
  EXPECT_EQ(value("SELECT COUNT(*) FROM orvalis." + quoted_identifier(id_)), "0");
  const std::string l = log();
  EXPECT_NE(l.find("*** Full Service IMb ***\n" + id_ + "\n"), std::string::npos) << l;
  EXPECT_NE(l.find("*** Connected ***\n"), std::string::npos) << l;
  EXPECT_NE(l.find("*** Table Scratched ***\n" + id_ + "\n"), std::string::npos) << l;
  EXPECT_EQ(l.find(db_.password), std::string::npos);
  EXPECT_EQ(l.find(db_.host), std::string::npos);
}

// Rows: the three statement forms, texts escaped, a second row of one key
// refused and logged.
TEST_F(TrackingTable, InsertsRowsWithEscapedTexts) {
  tracking_table table;
  ASSERT_EQ(open_tracking_table(id_, &table), kTrackingOk) << log();
  // With seq 0 the sub_seq of 5 passed in comes out as 0; with seq 7 below, a sub_seq of 2 is
  // kept.
  EXPECT_EQ(tracking_insert_statement(table.connection, id_, "M", 0, 5, "a'b"),
            "INSERT INTO `" + id_ + "` (parm,seq,sub_seq,val) VALUES ('M',0,0,'a\\'b')");
  EXPECT_EQ(tracking_insert_statement(table.connection, id_, "M", 7, 0, "v"),
            "INSERT INTO `" + id_ + "` (parm,seq,sub_seq,val) VALUES ('M',7,0,'v')");
  EXPECT_EQ(tracking_insert_statement(table.connection, id_, "M", 7, 2, "v"),
            "INSERT INTO `" + id_ + "` (parm,seq,sub_seq,val) VALUES ('M',7,2,'v')");

  // Mixes a single quote, a backslash before a quote, double quotes and the end of a statement.
  // Reading the value back equal shows that the escaping is undone exactly once by the server.
  const std::string hostile = "O'Neil \\' \"x\"); DROP TABLE t; --";
  EXPECT_EQ(insert_tid(table, "P'1", 3, 1, hostile), kTrackingInserted) << log();
  EXPECT_EQ(value("SELECT CONCAT(parm, '|', val) FROM orvalis." + quoted_identifier(id_) + " WHERE seq=3"),
            "P'1|" + hostile);
  // Same parm, seq and sub_seq as the row before, so the key refuses it although the value
  // differs.
  EXPECT_EQ(insert_tid(table, "P'1", 3, 1, "again"), kTrackingStatementFailed);
  EXPECT_NE(log().find("ERROR: insert_tid.mysql_query()"), std::string::npos) << log();
  EXPECT_EQ(value("SELECT COUNT(*) FROM orvalis." + quoted_identifier(id_)), "1");
}

// With a tracking table the presorted list writes one row per piece, keyed
// by SEQ_NO; quotes in the record reach the table unchanged.
TEST_F(TrackingTable, OneRowPerPieceOfThePresortedList) {
  tracking_table table;
  ASSERT_EQ(open_tracking_table(id_, &table), kTrackingOk) << log();
  // K1 has a quoted field with a comma and doubled quotes, and a 12-digit routing value; K2 has a
  // quote inside its routing value; K3 has a plain five-digit one.
  const std::string list =
      "K1,4av,\"O'NEIL, \"\"RED\"\"\",,,1 A ST,X IL 62703-1234,627031234011\r\n"
      "K2,4av,ANN,,,2 A ST,X IL 62703-1234,62703'1\r\n"
      "K3,4av,BOB,,,3 A ST,X IL 62703-1234,62703\r\n";
  nuvtest::write_file(dir_.file("a_list.csv"), list);
  std::FILE* input = std::fopen(dir_.file("a_list.csv").c_str(), "rb");
  std::FILE* auto_list = std::fopen(dir_.file("auto_list.csv").c_str(), "wb");
  ASSERT_NE(input, nullptr);
  ASSERT_NE(auto_list, nullptr);
  PIECE pieces[3];
  for (int i = 0; i < 3; ++i) {
    // The writer looks for zip5 in the record it reads back and stops the run if it is absent, so
    // it has to match the list text.
    std::strcpy(pieces[i].zip5, "62703");
    if (i < 2) pieces[i].next = &pieces[i + 1];
  }
  pieces[1].offset = int64_t(list.find("K2"));
  pieces[2].offset = int64_t(list.find("K3"));
  SORT_GROUP group;
  group.first = &pieces[0];
  group.last = &pieces[2];
  group.total = 3;
  group.level = LEVEL_AUTO_5DG;

  presorted_list_settings settings;
  settings.input = input;
  settings.auto_list = auto_list;
  settings.group_dir = dir_.path();
  // Characters 3 to 5 of the base, 700, become the second part of each expected row value.
  settings.imb_base = "00700123456000000000";
  // Turns the container's OEL flag on, so the identifier starts with the level's digit, giving the
  // 20 in the expected rows.
  settings.force_oel = true;
  settings.tracking = &table;
  presorted_list_options options;
  options.mailer_id = "123456";
  {
    // The inner block destroys the writer before the borrowed files are closed. Count and total
    // are both 3, which marks the run's first call and numbers the pieces 1 to 3.
    presorted_list_writer writer(settings, options);
    EXPECT_EQ(writer.UpdList(group, group.first, 3, 3, 1), kUpdOk);
    EXPECT_EQ(writer.finish(), kUpdOk);
    EXPECT_EQ(writer.tracking_errors(), 0);
  }
  std::fclose(input);
  std::fclose(auto_list);
  const std::string t = "orvalis." + quoted_identifier(id_);
  EXPECT_EQ(value("SELECT COUNT(*) FROM " + t), "3");
  // K1's 627031234011 arrives cut to 62703123401. K2's row keeps its quote, because the writer
  // inserts rows without regard to whether a barcode could be made.
  EXPECT_EQ(value("SELECT GROUP_CONCAT(CONCAT(parm, seq, '/', sub_seq, '=', val) ORDER BY seq SEPARATOR ' ') "
                  "FROM " + t),
            "M1/0=F::700::20::123456::1::62703123401::1 M2/0=F::700::20::123456::2::62703'1::2 "
            "M3/0=F::700::20::123456::3::62703::3");
  EXPECT_NE(nuvtest::read_file(dir_.file("group_1.csv")).find("\"O'NEIL, \"\"RED\"\"\""), std::string::npos);
}

// Connection failures: the result tells the shell which abort to send, and
// neither the account nor its password reaches the log.
struct connect_case {
  const char* name;
  bool wrong_password;
  bool server_down;
};

const connect_case kConnectFailures[] = {
    {"ServerDown", false, true},
    {"WrongPassword", true, false},
};

// TrackingTable already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TrackingTableConnect : public TrackingTable, public testing::WithParamInterface<connect_case> {};

TEST_P(TrackingTableConnect, FailsWithoutLoggingTheAccount) {
  const std::string secret = "pw-" + std::to_string(getpid());
  // Set on top of the values from SetUp. As locals these are destroyed before the fixture's own,
  // so the settings unwind in reverse order.
  nuvtest::scoped_env password("NUV_PROJECT_PASSWORD", GetParam().wrong_password ? secret : db_.password);
  nuvtest::scoped_env port("NUV_PROJECT_PORT", std::to_string(GetParam().server_down ? closed_port() : db_.port));
  tracking_table table;
  EXPECT_EQ(open_tracking_table(id_, &table), kTrackingConnect);
  EXPECT_EQ(table.connection, nullptr);
  const std::string l = log();
  EXPECT_NE(l.find("connect_project()"), std::string::npos) << l;
  EXPECT_EQ(l.find("Table Scratched"), std::string::npos) << l;
  // The texts must be non-empty and must not occur in ordinary log lines: find returns 0 for an
  // empty text, which would fail the check.
  for (const std::string& s : {secret, db_.password, db_.user, db_.host})
    EXPECT_EQ(l.find(s), std::string::npos) << s << "\n" << l;
}

INSTANTIATE_TEST_SUITE_P(Failures, TrackingTableConnect, testing::ValuesIn(kConnectFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

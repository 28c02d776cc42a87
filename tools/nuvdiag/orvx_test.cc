// nuvdiag orvx against the test database server: a coded list loaded and
// fetched back byte for byte, and Mailer ID ranges reserved one after
// another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "tests/support/test_support.h"

namespace {

using nuvtest::program_result;
using nuvtest::run_program;

class DiagOrvx : public testing::Test {
 protected:
  DiagOrvx()
      : db_(nuvtest::test_db_settings()),
        database_env_("NUV_ORVX_DATABASE", "orvx_diag" + std::to_string(getpid())),
        root_env_("NUV_ROOT", dir_.path()),
        password_env_("NUV_DB_PASSWORD", db_.password),
        client_password_env_("MYSQL_PWD", db_.password) {}

  void SetUp() override {
    const program_result r =
        run_program({"mariadb", "--no-defaults", "-h", db_.host, "-P", std::to_string(db_.port), "-u", db_.user, "-e",
                     "CREATE DATABASE IF NOT EXISTS prj; CREATE TABLE IF NOT EXISTS prj.prj (prj int NOT NULL, name varchar(64) NOT NULL) DEFAULT CHARSET=latin1; "
                     "DROP DATABASE IF EXISTS orvx_diag" + std::to_string(getpid())});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  program_result orvx(std::vector<std::string> args) {
    args.insert(args.begin(), {nuvtest::nuvdiag_path(), "orvx"});
    return run_program(args);
  }
  std::string host() const { return db_.host + ":" + std::to_string(db_.port); }

  nuvtest::test_db db_;
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env database_env_, root_env_, password_env_, client_password_env_;
};

TEST_F(DiagOrvx, OpenPrintsTheText) {
  program_result r = orvx({"open", host(), db_.user});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "OK\n");
  nuvtest::scoped_env wrong("NUV_DB_PASSWORD", "wrong");
  r = orvx({"open", host(), db_.user});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Access denied"), std::string::npos) << r.out;
}

TEST_F(DiagOrvx, LoadAndFetchGiveTheListBack) {
  // 16 columns; quoted fields with CR LF, commas and quotes inside.
  std::string list;
  for (int i = 1; i <= 3; ++i) {
    list += std::to_string(i) + ",4av M=1 Q=S,\"NAME, " + std::to_string(i) +
            "\",,,1 MAIN ST,SPRINGFIELD IL 62704-1234,627041234C,,,,,,,,\"echo \"\"" + std::to_string(i) +
            "\"\"\r\nsecond line\"\r\n";
  }
  nuvtest::write_file(dir_.file("a_list.csv"), list);
  program_result r = orvx({"load", host(), db_.user, "41", "900", dir_.file("a_list.csv"), "diag list", "auto"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "progress 0/3 records\nprogress 3/3 records\nrc=3\n");
  r = orvx({"fetch", host(), db_.user, "41", "900"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "progress 3/3 records\nrc=0\n");
  EXPECT_EQ(nuvtest::read_file(dir_.file("OV_out/900/a_list.csv")), list);
}

TEST_F(DiagOrvx, RefusedLoadPrintsItsCode) {
  nuvtest::write_file(dir_.file("bad.csv"), "1,2,3\r\n1,2,3,4\r\n");
  const program_result r = orvx({"load", host(), db_.user, "42", "0", dir_.file("bad.csv"), "bad", "3"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "rc=-2\n");
}

TEST_F(DiagOrvx, MailerIdRangesFollowEachOther) {
  program_result r = orvx({"mid", host(), db_.user, "123456789", "100", "7", "Standard"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("rc=0 mail_id=10 first=1 last=100 "
                                                 "tracking=000007\\.[0-9]{6}\\.[0-9]{6}\\.S\n")))
      << r.out;
  r = orvx({"mid", host(), db_.user, "123456789", "100", "7", "Standard"});
  EXPECT_EQ(r.out.substr(0, r.out.find(" tracking=")), "rc=0 mail_id=11 first=101 last=200");
  r = orvx({"mid", host(), db_.user, "12345", "100", "7", "Standard"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.substr(0, r.out.find(" tracking=")), "rc=-1 mail_id=0 first=0 last=0");
}

TEST_F(DiagOrvx, BadArgumentsExitWithTwo) {
  EXPECT_EQ(orvx({"load", host(), db_.user, "x", "0", "p", "n", "15"}).exit_code, 2);
  EXPECT_EQ(orvx({"fetch", host()}).exit_code, 2);
  EXPECT_EQ(orvx({"nothing"}).exit_code, 2);
}

}  // namespace

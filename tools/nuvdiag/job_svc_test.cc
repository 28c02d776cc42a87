// A whole job through nuvdiag: the real ovsvc, started through the
// list-processing library, codes a generated list against the stand-in
// address server and list service; the coded list then goes into the
// product database of the test server and comes back field for field.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lists/csv_reader.h"
#include "platform/process.h"
#include "tests/support/standin_process.h"
#include "tests/support/test_support.h"
#include "tools/nuvdiag/diag_run.h"

namespace {

// A started stand-in, killed at the end of the test.
struct standin : nuvtest::child {
  int port = 0;
};

// One record of a list: its text as read and its fields.
struct list_record {
  std::string raw;
  std::vector<std::string> fields;
};

// Moves through the text by the bytes that each scan consumed rather than by lines, so a line end
// within quotes does not split a record.
std::vector<list_record> read_records(const std::string& text) {
  std::vector<list_record> records;
  csv_store store;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t consumed = 0;
    const int fields = scan_csv_text(std::string_view(text).substr(at), &consumed, store, ',', '"', 1 << 20);
    // A scan that consumes nothing would repeat forever, so it ends the loop just as the end of
    // the text does.
    if (fields == kCsvEof || consumed == 0) break;
    EXPECT_GT(fields, 0) << "record " << records.size();
    // The store is filled again by the next scan, so the text and fields are copied out of it.
    list_record r{store.raw, {}};
    for (int i = 0; i < fields && i < kCsvMaxFields; ++i) r.fields.emplace_back(store.field(i));
    records.push_back(std::move(r));
    at += consumed;
  }
  return records;
}

// The unsigned type matters: where char is signed, a byte such as 0xE9 would be negative and never
// exceed 127.
bool has_high_byte(const std::string& s) {
  for (const unsigned char c : s) {
    if (c > 127) return true;
  }
  return false;
}

class JobToDatabase : public testing::Test {
 protected:
  // The process id in the database name keeps test processes running side by side on one server
  // apart.
  JobToDatabase()
      : db_(nuvtest::test_db_settings()),
        database_("orvx_job" + std::to_string(getpid())),
        database_env_("NUV_ORVX_DATABASE", database_),
        root_env_("NUV_ROOT", dir_.file("root")),
        password_env_("NUV_DB_PASSWORD", db_.password),
        client_password_env_("MYSQL_PWD", db_.password) {}

  void SetUp() override {
    for (const char* d : {"root/bin", "root/cfg", "root/log", "root/run", "job", "in"}) {
      std::filesystem::create_directories(dir_.file(d));
    }
    std::filesystem::copy_file(OVSVC_PROGRAM, dir_.file("root/bin/ovsvc"));
    // The prj database is created only if missing and is left in place, while this test's own
    // database is dropped so that the load starts without old tables. The client takes its
    // password from MYSQL_PWD, set by the constructor.
    const nuvtest::program_result r = nuvtest::run_program(
        {"mariadb", "--no-defaults", "-h", db_.host, "-P", std::to_string(db_.port), "-u", db_.user, "-e",
         "CREATE DATABASE IF NOT EXISTS prj; CREATE TABLE IF NOT EXISTS prj.prj (prj int NOT NULL, name "
         "varchar(64) NOT NULL) DEFAULT CHARSET=latin1; DROP DATABASE IF EXISTS " + database_});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  void start(const std::vector<std::string>& args, standin* s) {
    s->port = nuvtest::start_standin(STANDIN_PROGRAM, args, dir_.file("port" + std::to_string(port_files_++)), s);
    ASSERT_GT(s->port, 0);
  }

  std::string host() const { return db_.host + ":" + std::to_string(db_.port); }

  nuvtest::test_db db_;
  nuvtest::temp_dir dir_;
  std::string database_;
  // Declared after db_, dir_ and database_, whose values the initializers read; members are built
  // in the order of declaration.
  nuvtest::scoped_env database_env_, root_env_, password_env_, client_password_env_;
  nuvtest::scoped_env run_env_{"NUV_RUN", ""};
  int port_files_ = 0;
};

TEST_F(JobToDatabase, CodedListLoadsAndComesBackWhole) {
  ASSERT_EQ(nuvtest::run_program({LISTGEN_PROGRAM, "input", "700", "11", dir_.file("in")}).exit_code, 0);
  // Records whose quoted fields hold line ends, as front ends' lists do;
  // the coded list carries the input record along.
  std::string list = nuvtest::read_file(dir_.file("in/list.csv"));
  // A doubled quote within quotes stands for one, so the last field reads: row 900, CR LF, next
  // "line".
  list += "K900,JOHN SMITH,\"ACME\r\nWEST\",1 MAIN ST,,NEW YORK NY 10001,\"row 900\r\nnext \"\"line\"\"\"\r\n";
  list += "K901,ANN LEE,,5 ELM ST,,ALBANY NY 12207,\"two\r\n\r\nbreaks\"\r\n";
  nuvtest::write_file(dir_.file("in/list.csv"), list);

  standin server, list_service;
  start({"burst"}, &server);
  start({"listsvc", "--answer", "OK", "--log", dir_.file("listsvc.log")}, &list_service);
  // Written after the list service has started, since its port is not known earlier, and before
  // the job runs.
  nuvtest::write_file(dir_.file("root/cfg/config.svc"),
                      "OV_HOST=127.0.0.1\nOV_PORT=" + std::to_string(list_service.port) + "\n");

  diag_run_result r = run_nuvdiag({"job", "svc", "1", dir_.file("in/list.ovd"), dir_.file("in/list.csv"),
                                   dir_.file("job"), "127.0.0.1:" + std::to_string(server.port), "2", "900"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << nuvtest::read_file(dir_.file("job/ovsvc.log"));
  ASSERT_TRUE(r.out.ends_with("\n-done-\n")) << r.out;
  EXPECT_NE(r.out.find("-wait-"), std::string::npos) << r.out;

  const std::string coded = nuvtest::read_file(dir_.file("job/a_list.csv"));
  const std::vector<list_record> original = read_records(coded);
  // The 700 generated records plus K900 and K901. Line ends within quotes taken as record ends
  // would raise the count.
  ASSERT_EQ(original.size(), 702u);
  // Checks the raw text, so the quotes must still be doubled and the line end still be CR LF in
  // the coded list.
  ASSERT_NE(coded.find("\"row 900\r\nnext \"\"line\"\"\"\r\n"), std::string::npos);

  // The fetch below must name the same 41 and 900 as this load; 900 is also the folder under
  // OV_out that the fetched list is read from.
  r = run_nuvdiag({"orvx", "load", host(), db_.user, "41", "900", dir_.file("job/a_list.csv"), "coded job", "auto"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // A load reports the number of records as its rc, whereas the fetch reports 0.
  EXPECT_TRUE(r.out.ends_with("\nrc=702\n")) << r.out;
  EXPECT_NE(r.out.find("progress 702/702 records\n"), std::string::npos) << r.out;
  r = run_nuvdiag({"orvx", "fetch", host(), db_.user, "41", "900"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "progress 702/702 records\nrc=0\n");

  const std::vector<list_record> fetched = read_records(nuvtest::read_file(dir_.file("root/OV_out/900/a_list.csv")));
  // Stops the test on a mismatch, because the loop indexes both lists by the size of the original.
  ASSERT_EQ(fetched.size(), original.size());
  int byte_identical = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(fetched[i].fields, original[i].fields) << "record " << i;
    // Fields must agree in every record, but the raw bytes are compared only where none is above
    // 127.
    if (!has_high_byte(original[i].raw)) {
      EXPECT_EQ(fetched[i].raw, original[i].raw) << "record " << i;
      ++byte_identical;
    }
  }
  // Without this the test could pass with no raw comparison made, if each record held a high byte.
  EXPECT_GT(byte_identical, 0);
}

}  // namespace

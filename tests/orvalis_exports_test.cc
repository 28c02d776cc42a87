// The list-processing library's own exports, called through the loaded
// liborvalis.so as a front end calls them: a coded list loaded into the
// product database of the test server and fetched back, a duplicate
// detection job run to its end, and a few of the small services.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Fixture whose tests share one loaded library, so state the library holds carries over between
// them, while each has its own temporary folder. Exports are found by name at run time through fn.
class OrvalisExports : public testing::Test {
 protected:
  OrvalisExports()
      : db_(nuvtest::test_db_settings()),
        database_("orvx_lib" + std::to_string(getpid())),
        database_env_("NUV_ORVX_DATABASE", database_),
        root_env_("NUV_ROOT", dir_.path()) {}
  static void SetUpTestSuite() {
    handle_ = dlopen((nuvtest::build_dir() + "/deliverables/liborvalis.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void SetUp() override {
    // A failed dlopen leaves handle_ null and is already reported; without this return, dlsym
    // would not be searching the library.
    if (handle_ == nullptr) GTEST_SKIP();
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> conn(mysql_init(nullptr), mysql_close);
    // The client library takes the Unix socket for the host name localhost and ignores the port;
    // TCP makes db_.port count.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(conn.get(), MYSQL_OPT_PROTOCOL, &protocol);
    ASSERT_NE(mysql_real_connect(conn.get(), db_.host.c_str(), db_.user.c_str(), db_.password.c_str(), nullptr,
                                 db_.port, nullptr, 0),
              nullptr);
    for (const std::string& sql : {std::string("CREATE DATABASE IF NOT EXISTS prj"),
                                  std::string("CREATE TABLE IF NOT EXISTS prj.prj (prj int NOT NULL, name varchar(64) NOT NULL) DEFAULT CHARSET=latin1"),
                                  "DROP DATABASE IF EXISTS " + database_}) {
      ASSERT_EQ(mysql_query(conn.get(), sql.c_str()), 0) << mysql_error(conn.get());
    }
  }
  template <class F>
  F fn(const char* name) {
    void* symbol = dlsym(handle_, name);
    // EXPECT, because a function that returns a value cannot use ASSERT: a missing export is
    // recorded and null still returned. The cast is unchecked, so F must match the export's real
    // signature.
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
  }
  static void* handle_;
  nuvtest::test_db db_;
  nuvtest::temp_dir dir_;
  std::string database_;
  // Must stay declared after database_ and dir_: members are built in this order, and the
  // constructor reads both.
  nuvtest::scoped_env database_env_, root_env_;
};
void* OrvalisExports::handle_ = nullptr;

TEST_F(OrvalisExports, LoadsAListAndFetchesItBack) {
  const std::string host = db_.host + ":" + std::to_string(db_.port);
  using open_fn = const char* (*)(const char*, const char*, const char*, const char*);
  ASSERT_STREQ(fn<open_fn>("orvxPrjOpen")(host.c_str(), db_.user.c_str(), db_.password.c_str(), nullptr), "OK");
  std::string list;
  for (int i = 1; i <= 4; ++i) {
    // Row 1 has 16 fields, as columns says below: 8 up to the second 12345, 7 empty ones and x1.
    // The quoted comma, apostrophe and line break put the quoting to the test.
    list += std::to_string(i) + ",2pn NDEL M=1,\"O'Brien, Pat\",,,\"1 MAIN ST\r\nREAR\",AB CD 12345,12345,,,,,,,,x" +
            std::to_string(i) + "\r\n";
  }
  nuvtest::write_file(dir_.file("list.csv"), list);
  using load_fn = int32_t (*)(const int32_t*, const int32_t*, const int32_t*, const int32_t*, const int32_t*,
                              const char*, const char*, const char*, const char*, const int32_t*);
  const int32_t apr = 51, oid = 0, zero = 0, columns = 16;
  // Four records stand on eight text lines, so a result of 4 shows that the quoted line break did
  // not end a row.
  EXPECT_EQ(fn<load_fn>("orvxLoadCsv")(&apr, &oid, &zero, &zero, &zero, dir_.file("list.csv").c_str(), "O'Brien's",
                                        "3553", "", &columns),
            4);
  EXPECT_EQ(fn<int32_t (*)(const int32_t*, const int32_t*)>("orvxFetchCsv")(&apr, &oid), 0);
  EXPECT_EQ(nuvtest::read_file(dir_.file("ZT_out/51/a_list.csv")), list);
  EXPECT_EQ(nuvtest::read_file(dir_.file("ZT_out/51/2pn.csv")), list);
  // The first 61 bytes are row 1 up to its ZIP code, with AB CD 12345 now split into three fields.
  EXPECT_EQ(nuvtest::read_file(dir_.file("ZT_out/51/csz_list.csv")).substr(0, 61),
            "1,2pn NDEL M=1,\"O'Brien, Pat\",,,\"1 MAIN ST\r\nREAR\",AB,CD,12345");
}

TEST_F(OrvalisExports, SmallServices) {
  EXPECT_STREQ(fn<const char* (*)(const char*)>("orvxDecodeSvcs")("304"), "CASS/DPV NCOA eLOT RDI ");
  const int32_t n = 35;
  EXPECT_STREQ(fn<const char* (*)(const int32_t*)>("ov10TO36")(&n), "z");
  // 3.5 / 16 = 0.21875 pound, or 2187.5 ten-thousandths, rounded up to 2188.
  EXPECT_EQ(fn<int32_t (*)(const char*)>("NUVOz_conversion")("3.5"), 2188);
  // 12345678 as the pairs 12, 34, 56 and 78 between the start and stop characters.
  const int32_t no_check = 0;
  // Start, four characters, stop and terminator take 7 of the 8 bytes. Each pair becomes its value
  // plus 32: 12 gives 44, a comma, and 78 gives 110, an n.
  char two_of_five[8];
  EXPECT_EQ(fn<int (*)(const int32_t*, const char*, char*)>("AMSet2of5")(&no_check, "12345678", two_of_five), 0);
  EXPECT_STREQ(two_of_five, "\xc5,BXn\xc6");
  nuvtest::write_file(dir_.file("empty"), "");
  // Five groups of 8 hex digits, four blanks and the terminator make 45.
  char digest[45];
  EXPECT_EQ(fn<int32_t (*)(const char*, char*)>("orvxSha")(dir_.file("empty").c_str(), digest), 0);
  EXPECT_STREQ(digest, "e3b0c442 98fc1c14 9afbf4c8 996fb924 27ae41e4");
  char bars[66];
  EXPECT_EQ(fn<int32_t (*)(const char*, const char*, char*)>("orvxIMB")("01234567094987654321", "01234567891", bars),
            0);
  EXPECT_STREQ(bars, "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA");
}

// The real ovddup installed in the test's root, started through the loaded
// library on a job holding a blank in its path, its messages read to the
// end.
TEST_F(OrvalisExports, RunsADuplicateDetectionJob) {
  for (const char* d : {"bin", "cfg", "log", "run", "my job"}) std::filesystem::create_directories(dir_.file(d));
  nuvtest::write_file(dir_.file("cfg/config.svc"), "");
  std::filesystem::copy_file(OVDDUP_PROGRAM, dir_.file("bin/ovddup"));
  nuvtest::scoped_env run_dir("NUV_RUN", "");
  const std::string first = "1,4av D=12,JOHN SMITH,,,12 MAIN ST,ALBANY NY 12345-6789,\r\n";
  const std::string later = "2,4av D=12,JOHN SMITH,,,12 MAIN ST,ALBANY NY 12345-6789,\r\n";
  const std::string other = "3,4av D=12,ANN LEE,,,5 ELM ST,ALBANY NY 12345-6789,\r\n";
  // The two JOHN SMITH rows are kept apart, so comparing neighbours in file order would miss them.
  nuvtest::write_file(dir_.file("my job/a_list.csv"), first + other + later);

  using start_fn = int32_t (*)(char*, const char*);
  using read_fn = int32_t (*)(char*);
  // Neither export is told the size, so the buffer must hold the longest message.
  char msg[1024] = "";
  ASSERT_EQ(fn<start_fn>("orvxDdup")(msg, dir_.file("my job").c_str()), 0) << msg;
  std::vector<std::string> messages;
  // A failed read ends the loop too; the bound of 1000 stops an endless stream of messages.
  while (messages.size() < 1000 && fn<read_fn>("orvxMsg")(msg) == 0) {
    messages.emplace_back(msg);
    if (std::strncmp(msg, "-done-", 6) == 0 || std::strncmp(msg, "-abort-", 7) == 0) break;
  }
  ASSERT_FALSE(messages.empty()) << msg;
  EXPECT_EQ(messages.back(), "-done- duplicates=1");
  // Of the two equal rows the later one, row 2, is kept, and row 1 goes to x_ddup.csv.
  EXPECT_EQ(nuvtest::read_file(dir_.file("my job/a_ddup.csv")), later + other);  // in sorted order
  EXPECT_EQ(nuvtest::read_file(dir_.file("my job/x_ddup.csv")), first);

  // The pipe closed with "-done-": a read fails, and the next start works.
  EXPECT_EQ(fn<read_fn>("orvxMsg")(msg), 1);
  ASSERT_EQ(fn<start_fn>("orvxDdup")(msg, dir_.file("my job").c_str()), 0) << msg;
  while (fn<read_fn>("orvxMsg")(msg) == 0 && std::strncmp(msg, "-done-", 6) != 0) {
  }
  EXPECT_STREQ(msg, "-done- duplicates=1");
}

}  // namespace

// The ovsvc program end to end: start failures, runs against stand-in
// servers and a stand-in list service, and its ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batchsvc/coded_outputs.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

using testing_support::child;
using testing_support::count_lines;
using testing_support::ovsvc_job;
using testing_support::run_result;

std::string last_message(const run_result& r) { return r.messages.empty() ? "" : r.messages.back(); }

struct StartCase {
  const char* name;
  std::vector<std::string> args;  // {LIST} stands for the list's path
  std::string config;
  std::string message;  // the last pipe message ("" when the pipe is never opened)
  std::string log_holds;
};

class OvsvcStart : public ovsvc_job, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OvsvcStart, EndsWithItsAbortText) {
  const StartCase& c = GetParam();
  testing_support::write_list(list_path(), 3);
  write_config(c.config);
  nuvtest::write_file(dir_.file("city.ovd"), "city 1 0\n");
  std::vector<std::string> args;
  for (const std::string& a : c.args) {
    args.push_back(a == "{LIST}" ? list_path() : a == "{OVD}" ? dir_.file("city.ovd") : a);
  }
  const run_result r = run_ovsvc(args);
  EXPECT_TRUE(r.end.exited);
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(last_message(r), c.message);
  EXPECT_NE(r.log.find(c.log_holds), std::string::npos) << r.log;
}

std::string many_servers() {
  std::string text;
  for (int i = 0; i < 33; ++i) text += (i ? ",h" : "h") + std::to_string(i);
  return text;
}

const StartCase kStartCases[] = {
    {"NoThreads", {"-a", "1", "-i", "{LIST}", "-s", "127.0.0.1:1"}, "", "-abort- No Threads", "NO THREADS"},
    {"BadSyntax", {"-ab"}, "", "", "ERROR -- bad syntax after \"-ab\""},
    {"UsageNamesTheProgram", {"-x"}, "", "", "Usage: Orvalis [-a acnt]"},
    {"NoAccount", {"-i", "{LIST}", "-s", "h", "-t", "1"}, "", "-abort- No Account Number", "No Account Number"},
    {"NoServers", {"-a", "1", "-i", "{LIST}", "-t", "1"}, "", "-abort- no servers", "set_config_server()"},
    {"TooManyServers", {"-a", "1", "-i", "{LIST}", "-t", "1", "-s", many_servers()}, "", "-abort- set_servers()",
     "set_servers()"},
    {"OvdKeywordCity", {"-a", "1", "-i", "{LIST}", "-t", "1", "-s", "h", "-d", "{OVD}"}, "", "-abort- read_OVD()",
     "read_OVD()"},
    {"MissingList", {"-a", "1", "-i", "/nonexistent/list.csv", "-t", "1", "-s", "h"}, "", "-abort- import_open()",
     "import_open.fopen"},
};
INSTANTIATE_TEST_SUITE_P(Starts, OvsvcStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& i) { return std::string(i.param.name); });

class OvsvcRun : public ovsvc_job {};

// When "-done-" arrives every output file is whole: the coded list, the
// nine category files and ps3553.dat, read at that moment.
TEST_F(OvsvcRun, DoneMeansTheFilesAreComplete) {
  child a, b;
  const int pa = start_standin({"burst"}, &a), pb = start_standin({"burst"}, &b);
  start_list_service();
  write_config();
  testing_support::write_list(list_path(), 1025);
  std::string at_done_list, at_done_ps3553;
  int at_done_categories = 0;
  const run_result r = run_ovsvc({"-a", "1", "-o", "5", "-i", list_path(), "-s", servers({pa, pb}), "-t", "4"},
                                 [&](const std::string& m) {
                                   if (m != "-done-") return;
                                   at_done_list = nuvtest::read_file(job_file("a_list.csv"));
                                   at_done_ps3553 = nuvtest::read_file(job_file("ps3553.dat"));
                                   for (const char* f : kCategoryFiles) {
                                     at_done_categories += count_lines(nuvtest::read_file(job_file(f)));
                                   }
                                 });
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  // Blocks of 512, 512 and 1 records, merged in order.
  EXPECT_NE(std::find(r.messages.begin(), r.messages.end(), "3"), r.messages.end());
  EXPECT_EQ(count_lines(at_done_list), 1025);
  EXPECT_EQ(at_done_categories, 1025);
  EXPECT_TRUE(at_done_ps3553.starts_with("1025\t")) << at_done_ps3553;
  EXPECT_TRUE(at_done_ps3553.ends_with("\r\r\n"));
  EXPECT_EQ(nuvtest::read_file(dir_.file("listsvc.log")), "<m0\t3\t5>\n");
  EXPECT_TRUE(nuvtest::read_file(job_file("input.hdr")).starts_with("OV_KEY,OV_COD,OV_OEL,OV_NM1,OV_NM2,OV_AD1,OV_AD2,OV_LST,OV_IMB,OV_SEQ_NO,OV_GRP_NO,OV_BND_NO,OV_BSQ_NO,,PERSON 0,\"A & B, INC\""));
}

// Servers on different data revisions: the job stops before any coded list
// is left behind.
TEST_F(OvsvcRun, AnotherRevisionAborts) {
  child a, b;
  const int pa = start_standin({"burst", "--version", "1226"}, &a);
  const int pb = start_standin({"burst", "--version", "0127", "--delay-us", "20000"}, &b);
  write_config();
  testing_support::write_list(list_path(), 2000);
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pa, pb}, ":"), "-t", "2"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(last_message(r), "-abort- Inconsistent AMS-II Rev Levels");
  EXPECT_EQ(nuvtest::read_file(job_file("a_list.csv")), "");
}

TEST_F(OvsvcRun, TwoServersOfTwoConnectionsTakeFourThreads) {
  child a, b;
  const int pa = start_standin({"burst"}, &a), pb = start_standin({"burst"}, &b);
  write_config();
  testing_support::write_list(list_path(), 10);
  const std::string list = ":127.0.0.1:" + std::to_string(pa) + ":2,127.0.0.1:" + std::to_string(pb) + ":2";
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", list, "-t", "6"});
  EXPECT_EQ(r.end.code, 0);
  EXPECT_NE(r.log.find("Threads reduced to 4"), std::string::npos) << r.log;
}

// Wrong acknowledgements and damaged results are repaired on the same
// connection or by sending the block again: the coded list is the same as
// a clean run's, byte for byte. (Three wrong acknowledgements give the
// block up on its connection; three damaged results are still taken.)
TEST_F(OvsvcRun, RetriesLeaveTheCodedListUnchanged) {
  child clean, faulty;
  const int pc = start_standin({"burst"}, &clean);
  const int pf = start_standin({"burst", "--bad-ack", "4", "--bad-digest", "3"}, &faulty);
  write_config();
  testing_support::write_list(list_path(), 1500);
  ASSERT_EQ(run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pc}, ":"), "-t", "1"}).end.code, 0);
  const std::string expected = nuvtest::read_file(job_file("a_list.csv"));
  // One connection: the first block meets three wrong acknowledgements.
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pf}, ":"), "-t", "1"});
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(nuvtest::read_file(job_file("a_list.csv")), expected);
  EXPECT_NE(r.log.find("Q3S(b) -- TOO MANY RETRIES - GIVING UP"), std::string::npos);
}

// A block that fails twice on a server that still answers is toxic data;
// after the first failure its header asks for a dump (capital B).
TEST_F(OvsvcRun, ToxicDataEndsTheJob) {
  child bad;
  const int port = start_standin({"burst", "--short-result"}, &bad);
  write_config();
  testing_support::write_list(list_path(), 5);
  const run_result r = run_ovsvc({"-a", "1", "-o", "9", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(last_message(r), "-abort- Toxic Data (9.0.127.0.0.1)");
  EXPECT_NE(r.log.find("Possible Toxic Data"), std::string::npos) << r.log;
  EXPECT_EQ(nuvtest::read_file(job_file("a_list.csv")), "");
}

// Three servers and the list service silent: "-offline-", then after 120
// job seconds (a fast clock) a network failure.
TEST_F(OvsvcRun, SilentHostsAreANetworkFailure) {
  extra_env_ = {"NUV_HOST_PROBE=*=deaf", "NUV_CLOCK_RATE=1000"};
  write_config("OV_PORT=1\n");
  testing_support::write_list(list_path(), 5);
  const run_result r =
      run_ovsvc({"-a", "1", "-i", list_path(), "-s", ":127.0.0.1:1,127.0.0.1:2,127.0.0.1:3", "-t", "3"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_NE(std::find(r.messages.begin(), r.messages.end(), "-offline-"), r.messages.end());
  EXPECT_EQ(last_message(r), "-abort- Network Failure");
  EXPECT_NE(r.log.find("FATAL NETWORK FAILURE"), std::string::npos);
}

TEST_F(OvsvcRun, EmptyListEndsAtOnce) {
  child a;
  const int port = start_standin({"burst"}, &a);
  write_config();
  nuvtest::write_file(list_path(), "");
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"});
  EXPECT_EQ(r.end.code, 0);
  EXPECT_EQ(last_message(r), "-done-");
  EXPECT_EQ(nuvtest::read_file(job_file("a_list.csv")), "");
  EXPECT_TRUE(nuvtest::read_file(job_file("ps3553.dat")).starts_with("0\t0\t0\t0\t"));
}

// One of two servers is killed after the first merged block: its blocks
// go to the other, and the coded list is whole, in input order, and the
// same as a run on one server with one thread.
TEST_F(OvsvcRun, NoRecordLostWhenAServerDies) {
  constexpr int kRecords = 20000;
  child a, b;
  const int pa = start_standin({"burst", "--delay-us", "2000"}, &a);
  const int pb = start_standin({"burst", "--delay-us", "2000"}, &b);
  start_list_service("OK");
  write_config();
  testing_support::write_list(list_path(), kRecords);
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pa, pb}), "-t", "4"},
                                 [&](const std::string& m) {
                                   if (m == "1") a.kill_now(SIGKILL);
                                 });
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  EXPECT_NE(r.log.find(" thread="), std::string::npos) << "no block failed with its server";
  const std::string two_servers = nuvtest::read_file(job_file("a_list.csv"));
  ASSERT_EQ(count_lines(two_servers), kRecords);

  child c;
  const int pc = start_standin({"burst"}, &c);
  ASSERT_EQ(run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pc}), "-t", "1"}).end.code, 0);
  EXPECT_TRUE(two_servers == nuvtest::read_file(job_file("a_list.csv")));

  // Keys in input order, and the echoed column equal to the input's.
  size_t at = 0;
  for (int i = 0; i < kRecords; ++i) {
    const size_t end = two_servers.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = two_servers.substr(at, end - at);
    const std::string key = i % 13 == 0 ? "OV-" + std::to_string(i) : "K" + std::to_string(i);
    ASSERT_TRUE(line.starts_with(key + ",")) << i << ": " << line;
    ASSERT_TRUE(line.ends_with(",extra " + std::to_string(i))) << i << ": " << line;
    at = end + 2;
  }
}

struct WriteFailureCase {
  const char* name;
  const char* file;
  bool list_emptied;
};
class OvsvcWriteFailure : public ovsvc_job, public ::testing::WithParamInterface<WriteFailureCase> {};

// The file is a link to /dev/full: opening works, writing fails.
TEST_P(OvsvcWriteFailure, AbortsWithTheFileName) {
  const WriteFailureCase& c = GetParam();
  ASSERT_EQ(symlink("/dev/full", job_file(c.file).c_str()), 0);
  child a;
  const int port = start_standin({"burst"}, &a);
  write_config();
  testing_support::write_list(list_path(), 600);
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(last_message(r), std::string("-abort- Write Failure (") + c.file + ")");
  if (c.list_emptied) {
    EXPECT_EQ(nuvtest::read_file(job_file("a_list.csv")), "");
  }
}
const WriteFailureCase kWriteFailureCases[] = {
    {"CodedList", "a_list.csv", false},
    {"CategoryFile", "0nz.csv", true},
    {"Ps3553", "ps3553.dat", true},
};
INSTANTIATE_TEST_SUITE_P(Files, OvsvcWriteFailure, ::testing::ValuesIn(kWriteFailureCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace batchsvc

// The ovsvc program end to end: start failures, runs against stand-in
// servers and a stand-in list service, and its ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "batchsvc/coded_outputs.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

using testing_support::child;
using testing_support::count_lines;
using testing_support::ovsvc_job;
using testing_support::last_message;
using testing_support::run_result;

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
  const int port = start_standin({"burst", "--short-result", "--log", dir_.file("headers.log")}, &bad);
  write_config();
  testing_support::write_list(list_path(), 5);
  const run_result r = run_ovsvc({"-a", "1", "-o", "9", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(last_message(r), "-abort- Toxic Data (9.0.127.0.0.1)");
  EXPECT_NE(r.log.find("Possible Toxic Data"), std::string::npos) << r.log;
  EXPECT_EQ(nuvtest::read_file(job_file("a_list.csv")), "");
  // The block as the server saw it: first plain, then with the dump request.
  EXPECT_EQ(nuvtest::read_file(dir_.file("headers.log")), "<b=0 c=5 s=1 a=127.0.0.1>\n<B=0 c=5 s=1 a=127.0.0.1>\n");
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

// The import reports every 100,000 records, before any block is merged.
TEST_F(OvsvcRun, ImportReportsEveryHundredThousandRecords) {
  child a, b;
  const int pa = start_standin({"burst"}, &a), pb = start_standin({"burst"}, &b);
  write_config();
  testing_support::write_list(list_path(), 100001);
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pa, pb}, ":"), "-t", "4"});
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  std::vector<std::string> importing;
  for (const std::string& m : r.messages) {
    if (m.starts_with("-wait- Importing")) importing.push_back(m);
  }
  EXPECT_EQ(importing, std::vector<std::string>{"-wait- Importing... 100000"});
  const auto at = std::find(r.messages.begin(), r.messages.end(), "-wait- Importing... 100000");
  EXPECT_LT(at, std::find(r.messages.begin(), r.messages.end(), "1"));
  EXPECT_NE(std::find(r.messages.begin(), r.messages.end(), "196"), r.messages.end());  // 195 full blocks and 1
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

// One of two servers is killed while it holds a block: its blocks
// go to the other, and the coded list is whole, in input order, and the
// same as a run on one server with one thread.
TEST_F(OvsvcRun, NoRecordLostWhenAServerDies) {
  constexpr int kRecords = 20000;
  child a, b;
  // The server killed answers slowly and dies once it holds a block (its
  // log shows the block's header), so a block is in flight with it however
  // loaded the machine is.
  const std::string a_log = dir_.file("a_blocks.log");
  const int pa = start_standin({"burst", "--delay-us", "300000", "--log", a_log}, &a);
  const int pb = start_standin({"burst", "--delay-us", "2000"}, &b);
  start_list_service("OK");
  write_config();
  testing_support::write_list(list_path(), kRecords);
  bool killed = false;
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pa, pb}), "-t", "4"},
                                 [&](const std::string&) {
                                   if (!killed && !nuvtest::read_file(a_log).empty()) {
                                     a.kill_now(SIGKILL);
                                     killed = true;
                                   }
                                 });
  ASSERT_TRUE(killed) << "the slow server never got a block";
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

struct OverflowCase {
  const char* name;
  std::vector<std::string> extra_args;
};
class OvsvcOverflow : public ovsvc_job, public ::testing::WithParamInterface<OverflowCase> {};

// A name over its 80 characters: the record is sent without it, the run
// ends "-done-" (a quality-assurance run takes the list as a normal run
// does), and the overflow is logged once, not once per pass over the list.
TEST_P(OvsvcOverflow, LoggedOnceAndTheListTaken) {
  child a;
  const int port = start_standin({"burst"}, &a);
  write_config();
  nuvtest::write_file(list_path(), "K1,ANN,,1 MAIN ST,,TOWN ST 12345\r\nK2," + std::string(81, 'N') +
                                       ",,2 MAIN ST,,TOWN ST 12345\r\n");
  std::vector<std::string> args = {"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"};
  args.insert(args.end(), GetParam().extra_args.begin(), GetParam().extra_args.end());
  const run_result r = run_ovsvc(args);
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  const size_t first = r.log.find("NAME_OVERFLOW");
  ASSERT_NE(first, std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("NAME_OVERFLOW", first + 1), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("record(2) NAME_OVERFLOW len=81 max(80)"), std::string::npos) << r.log;
}
const OverflowCase kOverflowCases[] = {
    {"NormalRun", {}},
    {"QualityAssuranceRun", {"-q"}},
};
INSTANTIATE_TEST_SUITE_P(Runs, OvsvcOverflow, ::testing::ValuesIn(kOverflowCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The configuration of an NCOALink job: service S, number 05, fourth
// character X, list type C; the owner's 16 fields.
std::string ncoa_config() {
  std::string owner = "12::345678::7::OWNER NAME";
  for (int i = 5; i <= 16; ++i) owner += "::O" + std::to_string(i);
  return "OV_SVC=257\nOV_DET=S05XC\nOV_OWNER=" + owner + "\n";
}

std::vector<std::string> tab_fields(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find('\t', at)) != std::string::npos; at = end + 1) {
    out.push_back(text.substr(at, end - at));
  }
  out.push_back(text.substr(at));
  return out;
}

// An NCOALink job asks the list service for its time and sends the
// statistics; psr.dat is whole when "-done-" arrives.
TEST_F(OvsvcRun, NcoaJobSendsStatisticsAndWritesPsr) {
  child a;
  const int port = start_standin({"burst"}, &a);
  start_list_service("OK", {"--time", "11/05/2026 10:20:30"});
  write_config(ncoa_config());
  testing_support::write_list(list_path(), 600);
  std::string at_done_psr, at_done_ps3553;
  const run_result r = run_ovsvc({"-a", "1", "-o", "5", "-i", list_path(), "-s", servers({port}), "-t", "2"},
                                 [&](const std::string& m) {
                                   if (m != "-done-") return;
                                   at_done_psr = nuvtest::read_file(job_file("psr.dat"));
                                   at_done_ps3553 = nuvtest::read_file(job_file("ps3553.dat"));
                                 });
  ASSERT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  EXPECT_NE(r.log.find("Orvalis System TimeStamp"), std::string::npos) << r.log;
  const std::vector<std::string> ps3553 = tab_fields(at_done_ps3553);
  ASSERT_EQ(ps3553.size(), 29u) << at_done_ps3553;
  // The owner id, the list type, the date of the service's time answer,
  // the records submitted, no move, and ZP4 of the PS Form 3553 counts.
  const std::vector<std::string> psr = tab_fields(at_done_psr);
  ASSERT_EQ(psr.size(), 35u) << at_done_psr;
  EXPECT_TRUE(psr[0].starts_with("QTRX34567807")) << at_done_psr;
  EXPECT_EQ(psr[1], "OWNER NAME");
  EXPECT_EQ(psr[2], "Customers (Internal List)");
  EXPECT_EQ(psr[8], "S");
  EXPECT_EQ(psr[11], "20261105");
  EXPECT_EQ(psr[13], "600");
  EXPECT_EQ(psr[14], "0");
  EXPECT_EQ(psr[16], ps3553[1]);
  EXPECT_TRUE(psr[34].ends_with("0\r\n"));

  const std::string requests = nuvtest::read_file(dir_.file("listsvc.log"));
  EXPECT_TRUE(requests.starts_with("<m0\t2\t5>\n<time>\n<m2\t5\t")) << requests;
  const size_t m2 = requests.find("<m2\t");
  const std::vector<std::string> stats = tab_fields(requests.substr(m2, requests.find('\n', m2) - m2));
  ASSERT_EQ(stats.size(), 1u + 1 + 4 + 5 + 93 + 16);
  EXPECT_EQ(stats[3] + "/" + stats[4] + "/" + stats[5], "11/5/2026");
  EXPECT_EQ(stats[6], psr[0]);
  EXPECT_EQ(stats[8], "1226");      // the data revision
  EXPECT_EQ(stats[9], "20261115");  // the NCOALink data date of the version answer
  EXPECT_EQ(stats[10], "S05XC");
  EXPECT_EQ(stats[11], "600");  // records submitted
  EXPECT_EQ(stats.back(), "O16>");
}

std::string today_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// A list service that refuses the statistics and answers the time in a
// form not its own: the refusal is logged, the reports take the local
// clock, and the run still ends whole. A broker of its own key follows the
// owner's fields.
TEST_F(OvsvcRun, NcoaReportsSurviveAServiceThatRefuses) {
  child a;
  const int port = start_standin({"burst"}, &a);
  start_list_service("NO", {"--time", "11/05/2026 10:20:3"});
  write_config(ncoa_config() + "OV_BROKER=99::000042::G::BROKER\n");
  testing_support::write_list(list_path(), 10);
  const std::string before = today_text();
  const run_result r = run_ovsvc({"-a", "1", "-o", "5", "-i", list_path(), "-s", servers({port}), "-t", "1"});
  const std::string after = today_text();
  ASSERT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  EXPECT_NE(r.log.find("FAILURE: ov_rpt.sbsys_time() time reponse:"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("prepare_ncoa_stats.orvxNetRqst()"), std::string::npos) << r.log;
  const std::vector<std::string> psr = tab_fields(nuvtest::read_file(job_file("psr.dat")));
  ASSERT_EQ(psr.size(), 35u);
  EXPECT_TRUE(psr[11] == before || psr[11] == after) << psr[11];
  const std::string requests = nuvtest::read_file(dir_.file("listsvc.log"));
  const size_t m2 = requests.find("<m2\t");
  ASSERT_NE(m2, std::string::npos) << requests;
  const std::vector<std::string> stats = tab_fields(requests.substr(m2, requests.find('\n', m2) - m2));
  ASSERT_EQ(stats.size(), 1u + 1 + 4 + 5 + 93 + 16 + 10);
  EXPECT_TRUE(stats[2].ends_with(":1")) << stats[2];  // the broker flag
  EXPECT_EQ(stats[7], "QTRX000042G0002R");
  EXPECT_EQ(stats[120], "99");
  EXPECT_EQ(stats[123], "BROKER");
  EXPECT_EQ(stats.back(), ">");
}

struct WriteFailureCase {
  const char* name;
  const char* file;
  std::string config;
};
class OvsvcWriteFailure : public ovsvc_job, public ::testing::WithParamInterface<WriteFailureCase> {};

// The file's temporary name is a link to /dev/full: opening works, writing
// fails. No output is left under its final name.
TEST_P(OvsvcWriteFailure, AbortsWithTheFileName) {
  const WriteFailureCase& c = GetParam();
  ASSERT_EQ(symlink("/dev/full", job_file(std::string(c.file) + kTemporarySuffix).c_str()), 0);
  child a;
  const int port = start_standin({"burst"}, &a);
  write_config(c.config);
  testing_support::write_list(list_path(), 600);
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(last_message(r), std::string("-abort- Write Failure (") + c.file + ")");
  for (const char* name : {"a_list.csv", "0nz.csv", "ps3553.dat", "psr.dat"}) {
    EXPECT_NE(access(job_file(name).c_str(), F_OK), 0) << name;
  }
}
const WriteFailureCase kWriteFailureCases[] = {
    {"CodedList", "a_list.csv", ""},
    {"CategoryFile", "0nz.csv", ""},
    {"Ps3553", "ps3553.dat", ""},
    {"Psr", "psr.dat", ncoa_config()},
};
INSTANTIATE_TEST_SUITE_P(Files, OvsvcWriteFailure, ::testing::ValuesIn(kWriteFailureCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace batchsvc

// ovsvc when its servers or ovsvc itself fail: a dead or hung server never
// costs the job, no server at all ends it within its set time, a signal
// always ends it with "-abort-", and a run that does not finish leaves no
// output under a final name.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "batchsvc/coded_outputs.h"
#include "batchsvc/ovsvc_testing.h"

namespace batchsvc {
namespace {

using testing_support::child;
using testing_support::count_lines;
using testing_support::has_message;
using testing_support::last_message;
using testing_support::ovsvc_job;
using testing_support::run_result;

class OvsvcFaults : public ovsvc_job {
 protected:
  // The files that only a finished run leaves under their final names.
  void expect_no_final_outputs() {
    std::vector<std::string> names = {kCodedListFile, "ps3553.dat"};
    names.insert(names.end(), std::begin(kCategoryFiles), std::end(kCategoryFiles));
    for (const std::string& name : names) EXPECT_NE(access(job_file(name).c_str(), F_OK), 0) << name;
  }

  // The coded list of a fault-free run on one stand-in, one thread.
  std::string clean_list() {
    child c;
    const int port = start_standin({"burst"}, &c);
    EXPECT_EQ(run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"}).end.code, 0);
    return nuvtest::read_file(job_file(kCodedListFile));
  }
};

// The server of three connections dies while one of its workers codes a
// block and the others are idle: it is down, its idle workers take nothing,
// and the block is coded on the server left. A local-only list, where every
// failure on a serving server is suspect.
TEST_F(OvsvcFaults, DeadServerWithIdleWorkersCostsNothing) {
  child a, b;
  const std::string b_log = dir_.file("b_blocks.log");
  const int pa = start_standin({"burst", "--delay-us", "200000"}, &a);
  const int pb = start_standin({"burst", "--delay-us", "2000000", "--log", b_log}, &b);
  write_config();
  testing_support::write_list(list_path(), 2 * 512 - 100);
  const std::string list = ":127.0.0.1:" + std::to_string(pa) + ":1,127.0.0.1:" + std::to_string(pb) + ":3";
  bool killed = false;
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", list, "-t", "4"}, [&](const std::string&) {
    if (!killed && !nuvtest::read_file(b_log).empty()) {
      b.kill_now(SIGKILL);
      killed = true;
    }
  });
  ASSERT_TRUE(killed) << "the server killed never got a block";
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  EXPECT_NE(r.log.find("SERVER DOWN 127.0.0.1:" + std::to_string(pb)), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("Toxic Data"), std::string::npos) << r.log;
  const std::string coded = nuvtest::read_file(job_file(kCodedListFile));
  EXPECT_EQ(count_lines(coded), 2 * 512 - 100);
  EXPECT_TRUE(coded == clean_list());
}

// A server stopped (SIGSTOP) while it holds a block: after the block
// deadline the block goes to the other server, and the coded list is the
// fault-free one. The old wait for a silent server was 180 seconds.
TEST_F(OvsvcFaults, HungServerLosesItsBlockAfterTheDeadline) {
  child a, b;
  const std::string a_log = dir_.file("a_blocks.log");
  const int pa = start_standin({"burst", "--delay-us", "300000", "--log", a_log}, &a);
  const int pb = start_standin({"burst", "--delay-us", "2000"}, &b);
  write_config();
  testing_support::write_list(list_path(), 6 * 512);
  extra_env_ = {"NUV_OVSVC_BLOCK_SECONDS=3"};
  bool stopped = false;
  const auto started = std::chrono::steady_clock::now();
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pa, pb}, ":"), "-t", "4"},
                                 [&](const std::string&) {
                                   if (!stopped && !nuvtest::read_file(a_log).empty()) {
                                     ::kill(a.pid, SIGSTOP);
                                     stopped = true;
                                   }
                                 });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(stopped) << "the server stopped never got a block";
  EXPECT_EQ(r.end.code, 0) << r.log;
  EXPECT_EQ(last_message(r), "-done-");
  EXPECT_NE(r.log.find("SERVER DOWN 127.0.0.1:" + std::to_string(pa)), std::string::npos) << r.log;
  EXPECT_LT(seconds, 90.0) << "the block waited for the silent server";
  extra_env_.clear();
  EXPECT_TRUE(nuvtest::read_file(job_file(kCodedListFile)) == clean_list());
}

struct NoServerCase {
  const char* name;
  int signal;  // sent once "-offline-" arrives; 0 none
  std::string offline_seconds;
  std::string last;
};
class OvsvcNoServer : public OvsvcFaults, public ::testing::WithParamInterface<NoServerCase> {};

// Both servers are killed while they hold blocks: "-offline-", then the
// end the case gives, with no coded list left.
TEST_P(OvsvcNoServer, EndsWithAbort) {
  const NoServerCase& c = GetParam();
  child a, b;
  const std::string a_log = dir_.file("a_blocks.log"), b_log = dir_.file("b_blocks.log");
  const int pa = start_standin({"burst", "--delay-us", "1000000", "--log", a_log}, &a);
  const int pb = start_standin({"burst", "--delay-us", "1000000", "--log", b_log}, &b);
  write_config();
  testing_support::write_list(list_path(), 5 * 512);
  extra_env_ = {"NUV_OVSVC_OFFLINE_SECONDS=" + c.offline_seconds};
  bool killed = false;
  const run_result r = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({pa, pb}, ":"), "-t", "2"},
                                 [&](const std::string& m) {
                                   if (!killed && !nuvtest::read_file(a_log).empty() &&
                                       !nuvtest::read_file(b_log).empty()) {
                                     a.kill_now(SIGKILL);
                                     b.kill_now(SIGKILL);
                                     killed = true;
                                   }
                                   if (m == "-offline-" && c.signal != 0) ::kill(ovsvc_pid_, c.signal);
                                 });
  ASSERT_TRUE(killed);
  EXPECT_TRUE(r.end.exited);
  EXPECT_EQ(r.end.code, 1) << r.log;
  EXPECT_TRUE(has_message(r, "-offline-")) << r.log;
  EXPECT_EQ(last_message(r), c.last) << r.log;
  expect_no_final_outputs();
}
const NoServerCase kNoServerCases[] = {
    {"OfflineTimeRunsOut", 0, "2", "-abort- Network Failure"},
    {"Terminate", SIGTERM, "600", "-abort- signal_trap signal=(15)"},
    {"Interrupt", SIGINT, "600", "-abort- signal_trap signal=(2)"},
};
INSTANTIATE_TEST_SUITE_P(Ends, OvsvcNoServer, ::testing::ValuesIn(kNoServerCases),
                         testing_support::case_name<NoServerCase>);

struct IdleServerCase {
  const char* name;
  std::vector<std::string> standin;  // the server with the one worker; empty: none listens
  std::string last;
};
class OvsvcIdleServer : public OvsvcFaults, public ::testing::WithParamInterface<IdleServerCase> {};

// The second server of the list gets no worker (-t 1): it neither stands in
// for the first when a block fails there twice, nor keeps the job online
// when the first cannot be reached.
TEST_P(OvsvcIdleServer, ServerWithoutWorkersCountsForNothing) {
  const IdleServerCase& c = GetParam();
  child a, spare;
  const int pa = c.standin.empty() ? 1 : start_standin(c.standin, &a);
  const int pspare = start_standin({"burst"}, &spare);
  write_config();
  testing_support::write_list(list_path(), 5);
  extra_env_ = {"NUV_OVSVC_OFFLINE_SECONDS=1"};
  const run_result r =
      run_ovsvc({"-a", "1", "-o", "9", "-i", list_path(), "-s", servers({pa, pspare}, ":"), "-t", "1"});
  EXPECT_EQ(r.end.code, 1) << r.log;
  EXPECT_EQ(last_message(r), c.last) << r.log;
  expect_no_final_outputs();
}
const IdleServerCase kIdleServerCases[] = {
    {"ToxicBlock", {"burst", "--short-result"}, "-abort- Toxic Data (9.0.127.0.0.1)"},
    {"OnlyWorkedServerGone", {}, "-abort- Network Failure"},
};
INSTANTIATE_TEST_SUITE_P(Lists, OvsvcIdleServer, ::testing::ValuesIn(kIdleServerCases),
                         testing_support::case_name<IdleServerCase>);

// ovsvc killed after its first merged block: no output under a final name
// (an earlier run's are gone too); a second run into the same job folder
// gives the whole list and leaves no temporary file.
TEST_F(OvsvcFaults, KilledRunLeavesNoOutputAndTheNextRunIsWhole) {
  constexpr int kRecords = 5 * 512;
  testing_support::write_list(list_path(), kRecords);
  write_config();
  const std::string expected = clean_list();
  ASSERT_EQ(count_lines(expected), kRecords);
  child a;
  const int port = start_standin({"burst", "--delay-us", "300000"}, &a);
  const run_result killed = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"},
                                      [&](const std::string& m) {
                                        if (m == "1") ::kill(ovsvc_pid_, SIGKILL);
                                      });
  ASSERT_TRUE(has_message(killed, "1"));
  EXPECT_FALSE(killed.end.exited);
  expect_no_final_outputs();

  const run_result again = run_ovsvc({"-a", "1", "-i", list_path(), "-s", servers({port}, ":"), "-t", "1"});
  EXPECT_EQ(again.end.code, 0) << again.log;
  EXPECT_TRUE(nuvtest::read_file(job_file(kCodedListFile)) == expected);
  EXPECT_TRUE(nuvtest::read_file(job_file("ps3553.dat")).starts_with(std::to_string(kRecords) + "\t"));
  EXPECT_NE(access(job_file(std::string(kCodedListFile) + kTemporarySuffix).c_str(), F_OK), 0);
}

}  // namespace
}  // namespace batchsvc

// The presort program end to end: a job folder, a listening pipe, and the
// program's messages, exit code, log and outputs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <mysql.h>

#include "platform/message_pipe.h"
#include "platform/process.h"
#include "tests/support/piped_program.h"
#include "tests/support/test_support.h"

namespace {

// Names no CLASS, and tests that use it unchanged expect the title "First-Class Letters". Cases
// that need another value append a line rather than edit this text: EntryZipWithoutScf adds a
// second ORIGIN ending in 99901, and its expected log entry names 99901, not 12208, so the later
// line has to win.
constexpr const char* kGoodConfig = "ORIGIN=ALBANY NY 12208\nPER_TRAY=500\n";
// One automation record of the coded list (key, result, name, delivery
// line in field 5, last line in field 6).
constexpr const char* kList = "\"1\",\"7aa M=1 Q=H F=..\",NAME,,,50 W 34TH ST,\"NEW YORK NY 10001-1001\",,,,,,,,\r\n";

// What one run of the program left behind: its pipe messages in order, and how the process ended.
struct run_result {
  std::vector<std::string> messages;
  platform::program_end end;
  // Calling back() on an empty vector is undefined, so a run that sent nothing yields an empty
  // string.
  std::string last() const { return messages.empty() ? "" : messages.back(); }
};

// Each test gets its own temporary tree, with /root handed to the program as NUV_ROOT and /job as
// its job folder. Runs within one test share that tree, so files and logs from an earlier run are
// still there for the next one.
class PresortRun : public testing::Test {
 protected:
  void SetUp() override {
    // Parents come before children because mkdir makes a single level. /root/bin is left out on
    // purpose: the copy below creates it, and without the recursive option it takes the files
    // directly inside the source directory but no subdirectories.
    for (const char* d : {"/root", "/root/cfg", "/root/log", "/root/run", "/job"}) {
      ASSERT_EQ(mkdir((dir_.path() + d).c_str(), 0755), 0);
    }
    // The hand-made labeling tables of the core's tests.
    std::filesystem::copy(nuvtest::source_dir() + "/presort/core/testdata/labeling", dir_.file("root/bin"));
    config(kGoodConfig);
    nuvtest::write_file(job_file("a_list.csv"), kList);
  }

  // Takes the whole text of the configuration, so callers that only want to add a setting pass
  // kGoodConfig in front of it.
  void config(const std::string& text) { nuvtest::write_file(dir_.file("root/cfg/config.svc"), text); }

  // Starts the program without waiting for it or listening on its pipe; the caller must do both,
  // or use run().
  pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {PRESORT_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = {"NUV_ROOT=" + dir_.path() + "/root"};
    environment.insert(environment.end(), env.begin(), env.end());
    const pid_t pid = platform::start_program(argv, environment);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile only
    // in void functions.
    EXPECT_GT(pid, 0);
    return pid;
  }

  // The listener must exist before the program starts, since a program that cannot open its pipe
  // ends at once with "IPC Failure". Collecting the messages also fills in r.end, so no separate
  // wait is needed.
  run_result run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    const int listener = platform::pipe_listen(dir_.path() + "/root/run/ravuzid");
    EXPECT_GE(listener, 0);
    const pid_t pid = start(args, env);
    run_result r;
    r.messages = nuvtest::collect_pipe_messages(listener, pid, &r.end);
    return r;
  }

  std::vector<std::string> job_args() const { return {"-j", dir_.path() + "/job"}; }
  std::string job_file(const std::string& name) const { return dir_.path() + "/job/" + name; }
  std::string work_log() const { return nuvtest::read_file(job_file("presort/ravov.log")); }
  // Holds entries written before the program has moved into its work directory; later ones are in
  // work_log().
  std::string early_log() const { return nuvtest::read_file(dir_.file("root/log/ravov.log")); }

  nuvtest::temp_dir dir_;
};

// Switch errors end through the usage line before the pipe is open.
TEST_F(PresortRun, BadSwitchesEndWithTheUsageLine) {
  const std::string job = dir_.path() + "/job";
  // The first three ids have 19, 21 and 20 characters. The last of them has the right length but a
  // backtick where the final digit belongs, so a check of length alone would let it through.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"-j", job, "-p", "123456.123456.12345"}, "-p requires 20-character tracking_id"},
      {{"-j", job, "-p", "123456.123456.1234567"}, "-p requires 20-character tracking_id"},
      {{"-j", job, "-p", "123456.123456.12345`"}, "-p requires 20-character tracking_id"},
      {{"-j", job, "-p"}, "-p requires 20-character tracking_id"},
      {{"-j", job, "-f", "-1"}, "-f requires filter bitmap"},
      {{"-j", job, "-x"}, "ERROR -- unknown switch -x"},
      {{"-jj", job}, "ERROR -- bad syntax after \"-jj\""},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.args);
    // run() does have a listener open here, so an empty list shows that the program stopped before
    // opening the pipe, not that nobody was there to hear it.
    EXPECT_TRUE(r.messages.empty()) << c.reason;
    EXPECT_TRUE(r.end.exited);
    EXPECT_EQ(r.end.code, 1) << c.reason;
    EXPECT_NE(early_log().find(c.reason), std::string::npos) << c.reason << "\n" << early_log();
  }
  EXPECT_NE(early_log().find("Usage: ravov [-f bitmap] [-j job-dir] [-o flag] [-s bitmap]"), std::string::npos);
}

// Each start-up failure: its last message, exit 1, and the reason logged.
struct StartUpCase {
  const char* name;
  std::string config;     // config.svc; empty: the good one; "(none)": no file
  const char* job_file;   // "presort" made a file, else this job file removed
  std::vector<std::string> args;  // "JOB" stands for the job folder
  // The abort message, expected to be the last on the pipe and, when title is null, the only one.
  const char* message;
  // Text searched for anywhere in the two logs, so part of an entry is enough.
  const char* reason;
  const char* title = nullptr;  // set-up failures come after the class title
  // The change made to the copied labeling tables before the run. It comes last with a default, so
  // rows that leave the tables alone can omit it.
  enum { keep, remove_l00, no_periodicals_adc, damaged } tables = keep;
};

// Some rows depend on what SetUp made. WorkDirIsAFile puts a plain file where the work directory
// belongs, and the failure is expected at the change of directory, not at its making.
// JobDirIsAFile names a_list.csv as the job folder, so no directory can be made beneath it.
// DeduplicatedListMissing needs no removal, because SetUp writes only a_list.csv while -J reads
// a_ddup.csv. SevenDigitMailerId expects the reason "a_list_open() Failure", which the bad id
// shares with a failed open of auto_list.csv.
const StartUpCase kStartUpCases[] = {
    {"NoJob", "", nullptr, {}, "-abort- ravov_init.chdir()", "Change Directory Failure"},
    {"WorkDirIsAFile", "", "presort", {"-j", "JOB"}, "-abort- ravov_init.chdir()", "Change Directory Failure"},
    {"JobDirIsAFile", "", nullptr, {"-j", "JOB/a_list.csv"}, "-abort- ravov_init.fcmn_mk_scratch_dir()",
     "Scratch Directory Failure"},
    {"NoConfig", "(none)", nullptr, {"-j", "JOB"}, "-abort- ravov_init.ReadConfig()", "ReadConfig() Failure"},
    {"BadOverride", std::string(kGoodConfig) + "PRESORT_OVERRIDE=N::123456::1::CR::PI\n", nullptr, {"-j", "JOB"},
     "-abort- ravov_init.PresortPlan()", "PresortPlan() Failure"},
    {"TooHeavy", std::string(kGoodConfig) + "WSP_LBS=0.2189\n", nullptr, {"-j", "JOB"},
     "-abort- Given Weight Ozs to high - function ravov_init.PresortPlan()", "PresortPlan() Failure"},
    {"NoList", "", "a_list.csv", {"-j", "JOB"}, "-abort- ravov_init.list_open()", "list_open() Failure"},
    {"DeduplicatedListMissing", "", nullptr, {"-J", "JOB"}, "-abort- ravov_init.list_open()", "list_open() Failure"},
    {"EntryZipWithoutScf", std::string(kGoodConfig) + "ORIGIN=SOMEWHERE NY 99901\n", nullptr, {"-j", "JOB"},
     "-abort- FCM_LTRS.init()", "SCF ERROR: Entry Zip(99901)", "First-Class Letters"},
    {"PeriodicalsEntryWithoutAdc", std::string(kGoodConfig) + "CLASS=PER_LTRS\n", nullptr, {"-j", "JOB"},
     "-abort- PER_LTRS.init()", "ADC ERROR: Entry Zip(12208)", "Periodical Letters", StartUpCase::no_periodicals_adc},
    {"NoL00", "", nullptr, {"-j", "JOB"}, "-abort- FCM_LTRS.init()", "OPEN ERROR: l00.dat", "First-Class Letters",
     StartUpCase::remove_l00},
    {"DamagedTables", "", nullptr, {"-j", "JOB"}, "-abort- FCM_LTRS.init()", "LOAD ERROR: labeling tables",
     "First-Class Letters", StartUpCase::damaged},
    {"SevenDigitMailerId", std::string(kGoodConfig) + "MAILERID=1234567\n", nullptr, {"-j", "JOB"},
     "-abort- ravov_init(BAD MAILERID)", "a_list_open() Failure"},
};

// Inherits the fixture, so every row starts from a fresh tree and its removals or damage cannot
// reach another row.
class PresortStartUp : public PresortRun, public testing::WithParamInterface<StartUpCase> {};

TEST_P(PresortStartUp, AbortsWithItsMessage) {
  const StartUpCase& c = GetParam();
  if (c.config == "(none)") {
    // SetUp has already written a good configuration, so the case without one must delete it.
    ASSERT_EQ(unlink(dir_.file("root/cfg/config.svc").c_str()), 0);
  } else if (!c.config.empty()) {
    config(c.config);
  }
  if (c.job_file != nullptr && std::string(c.job_file) == "presort") {
    nuvtest::write_file(job_file("presort"), "");
  } else if (c.job_file != nullptr) {
    ASSERT_EQ(unlink(job_file(c.job_file).c_str()), 0);
  }
  if (c.tables == StartUpCase::remove_l00) {
    ASSERT_EQ(unlink(dir_.file("root/bin/l00.dat").c_str()), 0);
  } else if (c.tables == StartUpCase::damaged) {
    // Replaces the table with one line that has a key but none of the expected columns, so the
    // file opens and the failure comes from loading it.
    nuvtest::write_file(dir_.file("root/bin/lbl_3digit.txt"), "10X\tnot a row\n");
  } else if (c.tables == StartUpCase::no_periodicals_adc) {
    std::string adc = nuvtest::read_file(dir_.file("root/bin/lbl_adc.txt"));
    // The row for 122, the first three digits of the entry ZIP 12208 in kGoodConfig.
    const std::size_t row = adc.find("122\t120\t120\t120\t120");
    // Stops the test if the test table has changed; replace() would throw on npos.
    ASSERT_NE(row, std::string::npos);
    // The 19 characters are the five three-digit columns and four tabs of the old row. Only the
    // fourth column changes, from 120 to 0, which is what leaves the Periodicals entry without an
    // ADC.
    adc.replace(row, 19, "122\t120\t120\t0\t120");
    nuvtest::write_file(dir_.file("root/bin/lbl_adc.txt"), adc);
  }
  std::vector<std::string> args = c.args;
  for (std::string& a : args) {
    // Swaps the prefix and keeps the rest: "JOB/a_list.csv" becomes the job folder followed by
    // "/a_list.csv", and plain "JOB" leaves an empty remainder. Switches begin with '-' and so
    // pass through unchanged.
    if (a.starts_with("JOB")) a = dir_.path() + "/job" + a.substr(3);
  }
  const run_result r = run(args);
  EXPECT_EQ(r.end.code, 1);
  // The full list is compared, so an additional message fails the test as surely as a missing one.
  std::vector<std::string> expected = {c.message};
  if (c.title != nullptr) expected.insert(expected.begin(), c.title);
  EXPECT_EQ(r.messages, expected);
  // The reason is in one log or the other, depending on whether the run got as far as its work
  // directory, so both are searched together.
  const std::string log = work_log() + early_log();
  EXPECT_NE(log.find(c.reason), std::string::npos) << log;
  EXPECT_NE(log.find("ravov -- Abnormal Shutdown"), std::string::npos) << log;
}

// Uses the row's name as the test's suffix. Names must therefore be unique and made of letters and
// digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Steps, PresortStartUp, testing::ValuesIn(kStartUpCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Every class sends its title and runs the set-up. The drivers then find
// the one record below their minimum, and the run is no success.
TEST_F(PresortRun, ClassTitleThenSetUpThenItsEnd) {
  constexpr const char* kInsufficient = "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation";
  const struct {
    const char* cls;
    const char* title;
    const char* end;
  } cases[] = {
      {"FCM_LTRS", "First-Class Letters", kInsufficient},
      {"FCM_FLTS", "First-Class Flats", kInsufficient},
      {"STD_LTRS", "Standard Letters", kInsufficient},
      {"STD_FLTS", "Standard Flats", kInsufficient},
      {"PER_LTRS", "Periodical Letters", kInsufficient},
      {"PER_FLTS", "Periodical Flats", kInsufficient},
  };
  for (const auto& c : cases) {
    // The six-digit MAILERID passes the start-up check, which accepts 0, 6 or 9 digits.
    config(std::string(kGoodConfig) + "CLASS=" + c.cls + "\nMAILERID=123456\n");
    std::vector<std::string> args = job_args();
    args.insert(args.end(), {"-f", "255"});
    const run_result r = run(args);
    EXPECT_EQ(r.end.code, 1) << c.cls;
    EXPECT_EQ(r.messages, (std::vector<std::string>{c.title, c.end}));
    for (const std::string& m : r.messages) EXPECT_LT(m.size(), 1024u);
  }
  const std::string log = work_log();
  EXPECT_NE(log.find("Presort Parameters"), std::string::npos) << log;
  EXPECT_NE(log.find("Entry Point"), std::string::npos) << log;
  // The 20-digit record carries the configured MAILERID 123456 directly after its first five
  // digits.
  EXPECT_NE(log.find("00704123456000000000"), std::string::npos) << "the Periodicals base record: " << log;
  // The set-up ran: the one automation record read, nothing rejected.
  EXPECT_NE(log.find("Automated Count (1)"), std::string::npos) << log;
  EXPECT_EQ(nuvtest::read_file(job_file("presort/rejects.csv")), "");
  // A run that did not finish leaves no output that looks finished.
  for (const char* f : {"pwiz.dat", "q_rprt.txt", "labels.dat", "auto_list.csv", "rejects.csv"}) {
    struct stat st {};
    // A nonzero result means that the final name does not exist.
    EXPECT_NE(stat(job_file(std::string("presort/") + f).c_str(), &st), 0) << f;
  }
}

// A configuration value that fails validation is named on the pipe as well
// as in the log, after the class title; the run goes on to its end.
TEST_F(PresortRun, ValueFailingValidationIsNamedOnThePipe) {
  constexpr const char* kInsufficient = "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation";
  // The flag takes YES but neither Y nor lower-case yes. The third case has two bad values and
  // expects their warnings in the order of the configuration lines.
  const struct {
    const char* name;
    const char* settings;
    std::vector<std::string> warnings;
  } cases[] = {
      {"none", "CRIS_SORT=YES\n", {}},
      {"flag", "CRIS_SORT=Y\n", {"WARNING: Key=CRIS_SORT Value=Y Failed Validation"}},
      {"two in order",
       "NON_AUTO=yes\nCRIS_SORT=Y\n",
       {"WARNING: Key=NON_AUTO Value=yes Failed Validation", "WARNING: Key=CRIS_SORT Value=Y Failed Validation"}},
  };
  for (const auto& c : cases) {
    config(std::string(kGoodConfig) + "CLASS=FCM_LTRS\nMAILERID=123456\n" + c.settings);
    std::vector<std::string> args = job_args();
    args.insert(args.end(), {"-f", "255"});
    const run_result r = run(args);
    std::vector<std::string> expected = {"First-Class Letters"};
    // On the pipe a warning carries the prefix "-wait- "; the log check below looks for the bare
    // text.
    for (const std::string& w : c.warnings) expected.push_back("-wait- " + w);
    expected.push_back(kInsufficient);
    EXPECT_EQ(r.messages, expected) << c.name;
    for (const std::string& w : c.warnings) EXPECT_NE(work_log().find(w), std::string::npos) << c.name;
  }
}

TEST_F(PresortRun, HeaderBecomesTheFirstLineOfTheList) {
  nuvtest::write_file(job_file("input.hdr"), "key,result,name\n");
  // A list the run finishes: 500 First-Class letters, the class minimum.
  std::string list;
  // Every record starts from a fresh copy of kList, so position 1, just inside the opening quote,
  // is always the single digit 1. Key 500 turns "1" into "500" and leaves the other fields as they
  // were.
  for (int key = 1; key <= 500; ++key) {
    std::string record = kList;
    record.replace(1, 1, std::to_string(key));
    list += record;
  }
  nuvtest::write_file(job_file("a_list.csv"), list);
  std::vector<std::string> args = job_args();
  args.insert(args.end(), {"-h", "-f", "255"});
  const run_result r = run(args);
  // rfind with position 0 can match only at the start, so this tests for a prefix. The run has to
  // finish, because auto_list.csv gets its final name only then.
  EXPECT_EQ(r.last().rfind("-done- ", 0), 0u) << r.last();
  const std::string listed = nuvtest::read_file(job_file("presort/auto_list.csv"));
  // The header file ends its line with a bare newline, while the list must have CR LF.
  EXPECT_EQ(listed.rfind("key,result,name\r\n", 0), 0u) << listed.substr(0, 200);
}

// A mistyped job folder aborts the start and is not made.
TEST_F(PresortRun, MissingJobFolderIsNotCreated) {
  const std::string missing = dir_.path() + "/jbo";
  const run_result r = run({"-j", missing});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(r.messages, std::vector<std::string>{"-abort- ravov_init.fcmn_mk_scratch_dir()"});
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(PresortRun, NoListenerEndsWithTheLoggedPipeFailure) {
  // Uses start() and not run(), which would open the listener this test must do without.
  const pid_t pid = start(job_args());
  platform::program_end end;
  ASSERT_TRUE(platform::wait_program(pid, &end));
  EXPECT_EQ(end.code, 1);
  // The failure comes before the work directory is made, so it is looked for in the early log.
  EXPECT_NE(early_log().find("ERROR: ipc_open("), std::string::npos) << early_log();
  EXPECT_NE(early_log().find("IPC Failure"), std::string::npos) << early_log();
}

// A run held at the opening of its list (a FIFO without a writer) is
// stopped by SIGTERM: exit 1 with the signal in the log and on the pipe.
TEST_F(PresortRun, TerminationSignalEndsTheRun) {
  ASSERT_EQ(unlink(job_file("a_list.csv").c_str()), 0);
  // Opening a FIFO for reading blocks until a writer appears, which holds the program at a known
  // point.
  ASSERT_EQ(mkfifo(job_file("a_list.csv").c_str(), 0600), 0);
  const int listener = platform::pipe_listen(dir_.path() + "/root/run/ravuzid");
  ASSERT_GE(listener, 0);
  const pid_t pid = start(job_args());
  // The run has reached the list once its work log holds the plan.
  for (int i = 0; i < 2000 && work_log().find("Presort Parameters") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  run_result r;
  r.messages = nuvtest::collect_pipe_messages(listener, pid, &r.end);
  EXPECT_EQ(r.end.code, 1);
  // No class title is expected, because it goes out only after all start-up steps, and this run is
  // still at the list.
  EXPECT_EQ(r.messages, std::vector<std::string>{"-abort- signal_trap signal=(15)"});
  EXPECT_NE(work_log().find("signal=(15)"), std::string::npos) << work_log();
}

// Fixture for -p: the project server settings pointing at the test server.
class PresortTrackingRun : public PresortRun {
 protected:
  // The base set-up must run first, since the tracking runs need the same job folder and tables.
  void SetUp() override {
    PresortRun::SetUp();
    db_ = nuvtest::test_db_settings();
    ASSERT_NE(db_.port, 0u);
    MYSQL* admin = mysql_init(nullptr);
    // Forces TCP: for the host "localhost" the MySQL client on Unix would otherwise use its socket
    // file and ignore the port.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(admin, MYSQL_OPT_PROTOCOL, &protocol);
    ASSERT_NE(mysql_real_connect(admin, db_.host.c_str(), db_.user.c_str(), db_.password.c_str(), nullptr, db_.port,
                                 nullptr, 0),
              nullptr);
    EXPECT_EQ(mysql_query(admin, "CREATE DATABASE IF NOT EXISTS orvalis"), 0) << mysql_error(admin);
    mysql_close(admin);
  }
  // The port is a parameter so that DatabaseDownAbortsTheStart can keep the other settings and
  // point at a dead port.
  std::vector<std::string> db_env(unsigned port) const {
    return {"NUV_PROJECT_HOST=" + db_.host, "NUV_PROJECT_PORT=" + std::to_string(port), "NUV_PROJECT_USER=" + db_.user,
            "NUV_PROJECT_PASSWORD=" + db_.password};
  }
  nuvtest::test_db db_;
};

TEST_F(PresortTrackingRun, TrackingTableIsMadeBeforeTheClassRuns) {
  char id[32];
  // Builds a valid 20-character id with the process number in the middle, so that test processes
  // running side by side rarely share a table. Process 1234567 gives 990001.234567.000000.
  std::snprintf(id, sizeof id, "990001.%06d.000000", int(getpid() % 1000000));
  std::vector<std::string> args = job_args();
  args.insert(args.end(), {"-p", id});
  const run_result r = run(args, db_env(db_.port));
  ASSERT_FALSE(r.messages.empty());
  // Only the first message is checked: the title goes out after the table is made, so its arrival
  // proves the database steps passed.
  EXPECT_EQ(r.messages.front(), "First-Class Letters") << work_log();
  const std::string log = work_log();
  for (const char* line : {"Full Service IMb", "Connected", "Table Scratched"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // Searching for an empty string succeeds at position 0, so an empty password is replaced by a
  // byte that the log should not contain.
  EXPECT_EQ(log.find(db_.password.empty() ? "\x01" : db_.password), std::string::npos) << "no password logged";
}

TEST_F(PresortTrackingRun, DatabaseDownAbortsTheStart) {
  // A port where nothing listens: the connection is refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port in the zeroed address is 0, so the system picks a free one, and getsockname reads it
  // back. The socket never listens and is closed before the run.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ::close(fd);
  std::vector<std::string> args = job_args();
  // The id is well formed, so the run gets past the switch check and fails at the connection.
  args.insert(args.end(), {"-p", "123456.123456.123456"});
  const run_result r = run(args, db_env(ntohs(a.sin_port)));
  EXPECT_EQ(r.end.code, 1);
  EXPECT_EQ(r.messages, std::vector<std::string>{"-abort- ravov_init.connect_project()"});
  EXPECT_NE(work_log().find("connect_project() Failure"), std::string::npos) << work_log();
}

}  // namespace

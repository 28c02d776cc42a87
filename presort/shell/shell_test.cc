/*
 * Checks switch parsing in-process and the exit paths by running a real child program. The parsing
 * tests compare tables of arguments with the values or failure text expected. The others go
 * through ShellProgram::run, which listens on a pipe, starts the child, collects its messages
 * until the connection ends, and then gathers exit status, logs and output file. A callback can
 * act on the child in mid-run, by a signal or by closing the pipe, once a chosen message has
 * arrived.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/shell/switches.h"
#include "tests/support/test_support.h"

namespace {

// The switches of the batch list service program, a demanding table.
constexpr shell::switch_spec kSwitches[] = {
    {'a', "-a requires owner account number"}, {'d', "-d requires description_file_path"},
    {'g', nullptr},                            {'t', "-t max_threads"},
    {'v', nullptr},
};

// An empty failure means that the parse must succeed; parsed is compared only in that case.
struct SwitchCase {
  const char* name;
  std::vector<std::string_view> args;
  std::string parsed;  // "letter=value" or "letter" per switch, blank-separated
  std::string failure;
};

// Flattens the values into one comparable string: letter a with "77" and letter g without a value
// give "a=77 g".
std::string describe(const std::vector<shell::switch_value>& values) {
  std::string out;
  for (const shell::switch_value& v : values) {
    if (!out.empty()) out += ' ';
    out += v.letter;
    if (v.has_value) out += "=" + v.value;
  }
  return out;
}

class SwitchParse : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchParse, ReadsOrRefuses) {
  const SwitchCase& c = GetParam();
  std::vector<shell::switch_value> values;
  std::string failure;
  // The failure text is compared on success too, so a successful parse must leave it empty.
  const bool ok = shell::parse_switches(kSwitches, c.args, &values, &failure);
  EXPECT_EQ(ok, c.failure.empty());
  EXPECT_EQ(failure, c.failure);
  if (ok) {
    EXPECT_EQ(describe(values), c.parsed);
  }
}

// Two characters starting with a minus read as a switch, so "-1" leaves -t without its value,
// while the three characters of "-12" are accepted as one. A switch with a null message, such as
// -v, still consumes a following word but does not demand it.
const SwitchCase kSwitchCases[] = {
    {"None", {}, "", ""},
    {"Values", {"-a", "77", "-t", "4"}, "a=77 t=4", ""},
    {"OptionalValueConsumed", {"-v", "word", "-t", "2"}, "v=word t=2", ""},
    {"OptionalWithoutValue", {"-g", "-v"}, "g v", ""},
    {"ThreeCharacters", {"-ab"}, "", "ERROR -- bad syntax after \"-ab\""},
    {"NoMinus", {"a"}, "", "ERROR -- bad syntax after \"a\""},
    {"MinusAlone", {"-"}, "", "ERROR -- bad syntax after \"-\""},
    {"BlankLetter", {"- "}, "", "ERROR -- bad syntax after \"- \""},
    {"UnknownLetter", {"-z"}, "", "ERROR -- unknown switch -z"},
    {"ValueMissingAtEnd", {"-t"}, "", "-t max_threads"},
    {"NegativeNumberIsASwitch", {"-t", "-1"}, "", "-t max_threads"},
    {"LongNegativeIsAValue", {"-t", "-12"}, "t=-12", ""},
    {"StrayWordAfterValue", {"-a", "1", "x"}, "", "ERROR -- bad syntax after \"x\""},
};
INSTANTIATE_TEST_SUITE_P(Arguments, SwitchParse, testing::ValuesIn(kSwitchCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct IntegerCase {
  std::string_view text;
  int value;
};
class SwitchInteger : public testing::TestWithParam<IntegerCase> {};
TEST_P(SwitchInteger, LeadingDigitsOnly) { EXPECT_EQ(shell::switch_integer(GetParam().text), GetParam().value); }
// Trailing text is ignored, text without leading digits gives 0, and so does a number too large
// for an int, such as 99999999999.
INSTANTIATE_TEST_SUITE_P(Texts, SwitchInteger,
                         testing::Values(IntegerCase{"12", 12}, IntegerCase{"12x", 12}, IntegerCase{"x12", 0},
                                         IntegerCase{"", 0}, IntegerCase{"-5", -5},
                                         IntegerCase{"99999999999", 0}));

// One run of the shell's test program with a listening pipe: every message
// it sent, its end and its log.
struct ProgramRun {
  std::vector<std::string> messages;
  platform::program_end end;
  std::string log;
  std::string output;  // the file given with -f
};

class ShellProgram : public testing::Test {
 protected:
  // Starts the program with args; once a message equals `act_on`, runs
  // `act` with the child's pid and the connection.
  ProgramRun run(std::vector<std::string> args, const std::string& act_on = "",
                 void (*act)(pid_t, int* conn) = nullptr) {
    // The listener must exist before the child starts, or its connect could fail.
    const int listener = platform::pipe_listen(dir_.file("tpipe"));
    EXPECT_GE(listener, 0);
    std::vector<std::string> argv = {SHELL_TEST_PROGRAM, "-l", log_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = platform::start_program(argv, {"NUV_RUN=" + dir_.path(), "NUV_ROOT=" + dir_.path()});
    EXPECT_GT(pid, 0);
    ProgramRun r;
    // A program that ends before it connects (a switch error) is not waited for.
    int conn = -1;
    // The state is polled before each accept. Once the child has ended, one last accept with a
    // zero timeout still picks up a connection it made just before its end.
    bool ended = false;
    while (conn < 0 && !ended) {
      ended = platform::poll_program(pid, &r.end) == 1;
      conn = platform::pipe_accept(listener, ended ? 0 : 20'000);
    }
    // Ends when a receive yields no further message, or when act has set conn to -1.
    for (std::string m; conn >= 0 && platform::pipe_receive(conn, &m, 10'000'000) == 1;) {
      r.messages.push_back(m);
      if (act != nullptr && m == act_on) act(pid, &conn);
    }
    platform::pipe_close(conn);
    platform::pipe_close(listener);
    // If the poll above already saw the end, r.end is filled and there is no child left to wait
    // for.
    if (!ended) {
      EXPECT_TRUE(platform::wait_program(pid, &r.end));
    }
    // Both logs are joined, so a test need not know whether an entry was written before or after
    // the program switched from its early log to its own.
    r.log = nuvtest::read_file(log_path()) + nuvtest::read_file(dir_.file("log/tprog.log"));
    r.output = nuvtest::read_file(dir_.file("out"));
    return r;
  }
  void SetUp() override { ASSERT_EQ(mkdir(dir_.file("log").c_str(), 0755), 0); }
  std::string log_path() const { return dir_.file("t.log"); }
  std::string out_path() const { return dir_.file("out"); }
  nuvtest::temp_dir dir_;
};

// One way for the child to end, with everything expected to be left behind; output_emptied tells
// whether the abnormal cleanup or the crash handler must have cut the output file to nothing.
struct EndCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::vector<std::string> messages;
  std::string log_holds;
  bool output_emptied;
};
// Takes the parameter through WithParamInterface because ShellProgram already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ShellEnd : public ShellProgram, public testing::WithParamInterface<EndCase> {};

TEST_P(ShellEnd, ExitCodeLogAndOutput) {
  const EndCase& c = GetParam();
  std::vector<std::string> args = {"-p", "tpipe", "-f", out_path()};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProgramRun r = run(args);
  EXPECT_TRUE(r.end.exited);
  EXPECT_EQ(r.end.code, c.code);
  EXPECT_EQ(r.messages, c.messages);
  EXPECT_NE(r.log.find(c.log_holds), std::string::npos) << r.log;
  // "partial" is what the child has written by then: a normal end keeps it, an abnormal one must
  // not.
  EXPECT_EQ(r.output, c.output_emptied ? "" : "partial\n");
}

// The two crash cases expect no message at all, since the fatal-signal handler writes only to the
// log and never to the pipe. Signals 11 and 6 are SIGSEGV and SIGABRT.
const EndCase kEndCases[] = {
    {"Normal", {"-m", "-done- 1", "-e", "x"}, 0, {"-done- 1"}, "*** tprog -- Normal Exit ***", false},
    {"Abnormal", {"-m", "-abort- x", "-e", "a"}, 1, {"-abort- x"}, "tprog -- Abnormal Shutdown", true},
    {"SegmentViolation", {"-e", "s"}, 1, {}, "tprog -- Abnormal Shutdown signal_trap signal=(11)\n", true},
    {"Abort", {"-e", "b"}, 1, {}, "tprog -- Abnormal Shutdown signal_trap signal=(6)\n", true},
};
INSTANTIATE_TEST_SUITE_P(Ends, ShellEnd, testing::ValuesIn(kEndCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ShellProgram, UsageLineNamesTheProgram) {
  // No pipe name is given, so the refusal can be seen only in the log and the exit code.
  const ProgramRun r = run({"-ab"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_NE(r.log.find("Usage: tprog [-l log]"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("ERROR -- bad syntax after \"-ab\""), std::string::npos) << r.log;
}

// TERM is taken by the waiting thread: an orderly abnormal exit with the
// program's cleanup.
TEST_F(ShellProgram, TerminationRunsTheAbnormalExit) {
  // Waiting for the ready message ensures that the signal arrives after start-up, when the child
  // is idle.
  const ProgramRun r = run({"-p", "tpipe", "-f", out_path(), "-e", "w"}, "-wait- ready",
                           [](pid_t pid, int*) { kill(pid, SIGTERM); });
  EXPECT_TRUE(r.end.exited);
  EXPECT_EQ(r.end.code, 1);
  EXPECT_NE(r.log.find("signal=(15)"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("signal_trap"), std::string::npos) << r.log;
  EXPECT_EQ(r.output, "");
}

// The reader stops listening: the next write ends the program.
TEST_F(ShellProgram, ReaderGoneEndsTheProgram) {
  const ProgramRun r = run({"-p", "tpipe", "-f", out_path(), "-e", "q"}, "-wait- ready", [](pid_t, int* conn) {
    // Setting conn to -1 stops the receive loop in run() and keeps it from using the closed
    // descriptor again.
    platform::pipe_close(*conn);
    *conn = -1;
  });
  EXPECT_TRUE(r.end.exited);
  EXPECT_EQ(r.end.code, 1);
  EXPECT_NE(r.log.find("Orvalis Quit Listening"), std::string::npos) << r.log;
  // "-wait- still here" has 17 characters, and len is one more. The error number is left out of
  // the comparison.
  EXPECT_NE(r.log.find("ERROR: ipc_write(-wait- still here/17) rc=0 len=18 err="), std::string::npos) << r.log;
  EXPECT_EQ(r.output, "");
}

TEST_F(ShellProgram, NoListenerIsAnIpcFailure) {
  // The listener is on "tpipe", so connecting to "nobody" must fail; run() stops waiting when the
  // child ends.
  const ProgramRun r = run({"-p", "nobody"});
  EXPECT_EQ(r.end.code, 1);
  EXPECT_NE(r.log.find("IPC Failure"), std::string::npos) << r.log;
}

}  // namespace

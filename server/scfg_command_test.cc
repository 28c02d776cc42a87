// The configuration copy: the file as read, without credentials, for
// loopback peers; "ERROR: See log." with a log entry for every failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/log.h"
#include "platform/fault.h"
#include "server/command_handlers.h"
#include "server/command_test_support.h"
#include "server/config_copy.h"
#include "server/server_state.h"
#include "tests/support/test_support.h"

namespace {

using command_test::client_slot;
using command_test::kLoopbackPeer;
using command_test::kRemotePeer;
using command_test::reply_of;

// Spelled out again because the handler's constant is local to its own file; a change to the reply
// text there shows up as failures here.
constexpr const char* kSeeLog = "ERROR: See log.";

// A configuration file in a temporary folder as the server's, and the log
// there too; both restored at the end.
class ConfigCopy : public testing::Test {
 protected:
  // Only the path is set here and no configuration file is written, so a test that needs one calls
  // write_config first. dir_ is already built when this body runs, because members are initialised
  // before it.
  ConfigCopy() : saved_path_(the_server().config_path) {
    the_server().config_path = dir_.file("config.svc");
    NUVLogInit(dir_.file("server.log").c_str(), "scfg_test", 0);
  }
  // The body runs before the members are destroyed, so the server's path and the log are switched
  // away while the folder object still exists.
  ~ConfigCopy() override {
    the_server().config_path = saved_path_;
    NUVLogInit("", "", 0);
  }
  void write_config(const std::string& text) { nuvtest::write_file(the_server().config_path, text); }
  // Calls the handler directly, without a dispatcher or a connection loop, and takes a new slot
  // each time so that no reply is left over from an earlier call.
  std::string scfg(const char* peer = kLoopbackPeer) {
    auto slot = client_slot(peer);
    return reply_of(handle_scfg, *slot, "<cmd=scfg>");
  }
  std::string log() const { return nuvtest::read_file(dir_.file("server.log")); }

  nuvtest::temp_dir dir_;
  std::string saved_path_;
};

TEST_F(ConfigCopy, SendsTheHeaderAndTheFileAsRead) {
  // Mixes CR LF with a bare LF and leaves the last line open, so any change to line ends or an
  // added final one would break the comparison.
  const std::string file = "[PROFILE ADDRESS_SERVER]\r\nSVC_ENABLE=LOT,RDI\r\nPOOL_THREADS=4\nSVC_PORT=7500";
  write_config(file);
  EXPECT_EQ(scfg(), "// NUV copy\r\n" + file);
}

// The key and its "=" stay, and everything after it up to the line end goes, including the space
// in "#db_password = old-s3cret". Commented-out lines are treated the same way, and each line
// keeps its own kind of line end.
TEST_F(ConfigCopy, NeverCopiesACredential) {
  write_config(
      "SVC_HOST=localhost\r\n"
      "NUV_AMS_USER=qezub\r\n"
      "NUV_AMS_PASSWORD=s3cret-Pa55\r\n"
      "#db_password = old-s3cret\n"
      "API_TOKEN=t0ken\n"
      "SVC_PORT=7500\n");
  const std::string r = scfg();
  EXPECT_EQ(r,
            "// NUV copy\r\n"
            "SVC_HOST=localhost\r\n"
            "NUV_AMS_USER=\r\n"
            "NUV_AMS_PASSWORD=\r\n"
            "#db_password =\n"
            "API_TOKEN=\n"
            "SVC_PORT=7500\n");
  // Searches for the values themselves, whatever the layout of the reply; "s3cret" is part of both
  // password values.
  for (const char* secret : {"qezub", "s3cret", "t0ken"}) EXPECT_EQ(r.find(secret), std::string::npos) << secret;
}

TEST_F(ConfigCopy, AFileThatJustFitsIsSentWhole) {
  // The header is 13 bytes, 11 characters plus CR LF, so this file fills the reply buffer exactly.
  // The handler refuses only a size greater than the buffer less the header.
  const std::string file(REPLY_BUFFER_SIZE - 13, 'x');
  write_config(file);
  EXPECT_EQ(scfg(), "// NUV copy\r\n" + file);
}

TEST_F(ConfigCopy, AFileOverTheReplyBufferIsRefusedAndLogged) {
  // One byte more than the largest file that fits.
  write_config(std::string(REPLY_BUFFER_SIZE - 12, 'x'));
  EXPECT_EQ(scfg(), kSeeLog);
  EXPECT_NE(log().find("send_config()"), std::string::npos) << log();
}

TEST_F(ConfigCopy, APeerOffLoopbackIsRefusedAndLogged) {
  // With a readable file in place, the refusal can only come from the peer check, which the
  // handler makes before it opens anything.
  write_config("SVC_PORT=7500\n");
  EXPECT_EQ(scfg(kRemotePeer), kSeeLog);
  EXPECT_NE(log().find("scfg from peer 192.0.2.1"), std::string::npos) << log();
}

// Makes the nth call of one system operation fail; logged is how the text of the resulting log
// entry must begin.
struct FailureCase {
  const char* name;
  platform::sys_op op;
  int nth;
  const char* logged;
};

// The file is opened once for its size and again for its bytes.
const FailureCase kFailures[] = {
    {"FirstOpen", platform::sys_op::open, 1, "FATAL: fopen() "},
    {"SecondOpen", platform::sys_op::open, 2, "FATAL: fopen() "},
    {"Read", platform::sys_op::read, 1, "FATAL: fread() "},
};

// Takes the folder, path and log from ConfigCopy and adds only the parameter interface, since
// TestWithParam would bring in a second testing::Test base.
class ConfigCopyFailure : public ConfigCopy, public testing::WithParamInterface<FailureCase> {};

TEST_P(ConfigCopyFailure, AnswersSeeLogAndLogsTheStep) {
  const FailureCase& c = GetParam();
  write_config("SVC_PORT=7500\n");
  {
    // Set after the file is written and lifted at the end of the block, so neither that write nor
    // the reading of the log below can meet the fault.
    platform::scoped_fault fault(c.op, c.nth, EIO);
    EXPECT_EQ(scfg(), kSeeLog);
  }
  // Matches the error number, the place and the step as one run of text, so they must belong to
  // the same entry.
  EXPECT_NE(log().find(std::string("*** ERROR ") + std::to_string(EIO) + " *** send_config() ***\n" + c.logged),
            std::string::npos)
      << log();
}

INSTANTIATE_TEST_SUITE_P(Steps, ConfigCopyFailure, testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// The fixture writes no file, so the first open, the one for the size, already fails.
TEST_F(ConfigCopy, AMissingFileAnswersSeeLog) { EXPECT_EQ(scfg(), kSeeLog); }

// The peer is loopback and the file exists, so only the request's form can cause this answer: one
// has an extra character, the other lacks the closing ">".
TEST_F(ConfigCopy, ARequestWithFieldsIsUnsupported) {
  write_config("SVC_PORT=7500\n");
  auto slot = client_slot(kLoopbackPeer);
  EXPECT_EQ(reply_of(handle_scfg, *slot, "<cmd=scfgx>"), "<unsupported command>");
  EXPECT_EQ(reply_of(handle_scfg, *slot, "<cmd=scfg"), "<unsupported command>");
}

struct LineCase {
  const char* line;
  bool credential;
};

// Only the text before the first "=" decides, in either letter case and behind a "#" too.
// "CUS_NAM=USER CORP" and "PH_NAM=A=PASSWORD" carry the words in their values and do not count;
// "PASSWORD" without "=" has no key, while "SECRET=" counts even with nothing after it.
TEST(ConfigCredentialLines, AreThoseWhoseKeyNamesAnAccountOrSecret) {
  const LineCase cases[] = {
      {"NUV_AMS_PASSWORD=x", true}, {"NUV_AMS_USER=x", true},  {"db_passwd=x", true},   {"MY_PWD=x", true},
      {"SECRET=", true},            {"#token=x", true},        {"SVC_PORT=7500", false}, {"CUS_NAM=USER CORP", false},
      {"PASSWORD", false},          {"PH_NAM=A=PASSWORD", false},
  };
  for (const LineCase& c : cases) EXPECT_EQ(config_line_names_credential(c.line), c.credential) << c.line;
}

}  // namespace

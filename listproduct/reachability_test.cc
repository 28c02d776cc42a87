// The target setting, echo, raw requests and status replies.
#include "listproduct/reachability.h"

#include <gtest/gtest.h>

#include "platform/host_probe.h"
#include "tests/support/fake_server.h"

namespace {

// Sets a known target before each test and puts the default back after.
class Target : public testing::Test {
 protected:
  // The target is process-wide state in the library, so a test must not inherit the one set before
  // it.
  void SetUp() override { ASSERT_EQ(orvxNet("localhost", "7500"), 0); }
  void TearDown() override {
    (void)orvxNet("localhost", "7500");
    // Removes the recording probe, so that PlatformProbeAnswersForLoopback does not run against
    // it.
    platform::set_host_probe(nullptr);
  }
};

struct NetCase {
  const char* name;
  const char* host;
  const char* port;
  int32_t rc;
};
// Must stay above kNetCases, which stores its c_str() pointer during static initialisation. The
// length is one more than kTargetHostMax.
const std::string kHostOf257(257, 'h');
// Ports are read in C notation: 0x1d4d is 7501 and 017 is 15. 65537 is refused because its low 16
// bits would silently name port 1.
const NetCase kNetCases[] = {
    {"decimal", "10.0.0.1", "7501", 0},
    {"hexadecimal", "10.0.0.1", "0x1d4d", 0},
    {"octal", "10.0.0.1", "017", 0},
    {"port_zero", "10.0.0.1", "0", -1},
    {"port_and_letter", "10.0.0.1", "7501x", -1},
    {"empty_port", "10.0.0.1", "", -1},
    {"empty_host", "", "7501", -1},
    {"host_of_257", kHostOf257.c_str(), "7501", -1},
    {"above_16_bits", "10.0.0.1", "65537", -1},
    {"negative", "10.0.0.1", "-1", -1},
};

// A host probe in place of the network's: records the host it was asked
// about and answers as told.
std::string g_asked;
// Keeps its value between tests, so each test that installs recording_probe sets it first.
bool g_answers = true;
bool recording_probe(const char* host) {
  g_asked = host;
  return g_answers;
}

TEST_F(Target, RefusalsKeepThePreviousTarget) {
  platform::set_host_probe(&recording_probe);
  g_answers = true;
  ASSERT_EQ(orvxNet("127.0.0.9", "7500"), 0);
  for (const NetCase& c : kNetCases) {
    // Accepted entries are skipped because they would replace the target under test.
    if (c.rc == 0) continue;
    EXPECT_EQ(orvxNet(c.host, c.port), -1) << c.name;
  }
  EXPECT_EQ(orvxNet(nullptr, "7500"), -1);
  EXPECT_EQ(orvxNet("h", nullptr), -1);
  // The result is elapsed milliseconds, so an immediate answer may be 0.
  EXPECT_GE(orvxPing(), 0);
  EXPECT_EQ(g_asked, "127.0.0.9");
}

class NetPorts : public Target, public testing::WithParamInterface<NetCase> {};
TEST_P(NetPorts, AcceptsCNotation) { EXPECT_EQ(orvxNet(GetParam().host, GetParam().port), GetParam().rc); }
INSTANTIATE_TEST_SUITE_P(Targets, NetPorts, testing::ValuesIn(kNetCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Target, PingResolvesNames) {
  platform::set_host_probe(&recording_probe);
  g_answers = true;
  EXPECT_GE(orvxPing(), 0);  // the default target "localhost"
  // The probe receives the resolved dotted address, not the name.
  EXPECT_EQ(g_asked, "127.0.0.1");
  // The .invalid domain is reserved and does not resolve, yet orvxNet accepts it: names are looked
  // up only when pinging.
  ASSERT_EQ(orvxNet("no-such-host.invalid", "7500"), 0);
  // Cleared so that the empty value below proves the probe was not called after the failed lookup.
  g_asked.clear();
  EXPECT_EQ(orvxPing(), -1);
  EXPECT_EQ(g_asked, "");
}

TEST_F(Target, SilentHostGivesMinusOne) {
  platform::set_host_probe(&recording_probe);
  g_answers = false;
  ASSERT_EQ(orvxNet("10.0.0.1", "7500"), 0);
  EXPECT_EQ(orvxPing(), -1);
  EXPECT_EQ(g_asked, "10.0.0.1");
}

TEST_F(Target, PlatformProbeAnswersForLoopback) {
  // ICMP where the system allows it, else a TCP connection to the target
  // port, which a refused connection answers too.
  ASSERT_EQ(orvxNet("127.0.0.1", "7500"), 0);
  EXPECT_GE(orvxPing(), 0);
}

TEST_F(Target, RequestReturnsTheReplyWithoutTerminator) {
  nuvtest::fake_server server({{"status line\tone<<FIN>>"}});
  ASSERT_EQ(orvxNet("127.0.0.1", server.port().c_str()), 0);
  EXPECT_STREQ(orvxNetRqst("<m0\t3\t42>"), "status line\tone");
  // The library closes its socket before returning, so the server must see the connection end.
  ASSERT_TRUE(server.wait_closed(1));
  ASSERT_EQ(server.requests().size(), 1u);
  // The request goes out byte for byte, with its tabs and nothing added.
  EXPECT_EQ(server.requests()[0].bytes, "<m0\t3\t42>");
}

TEST_F(Target, RequestToAClosedPortGivesTheClientsText) {
  int port = 0;
  {
    // The inner scope ends the server before the request is made, leaving a port number that was
    // just free to use and now has no listener.
    nuvtest::fake_server gone;
    port = std::stoi(gone.port());
  }
  ASSERT_EQ(orvxNet("127.0.0.1", std::to_string(port).c_str()), 0);
  // rfind with position 0 tests for a prefix only; the rest of the text can vary with the system's
  // error.
  EXPECT_EQ(std::string(orvxNetRqst("x")).rfind("ERROR: TcpClient", 0), 0u);
}

TEST_F(Target, AReplyCutShortGivesTheReceiveText) {
  // The reply carries no <<FIN>>, so the receive fails and its error text is returned instead of
  // the partial reply.
  nuvtest::fake_server server({{"part of a reply", true}});
  ASSERT_EQ(orvxNet("127.0.0.1", server.port().c_str()), 0);
  EXPECT_EQ(std::string(orvxNetRqst("x")).rfind("ERROR: TcpClientRecv", 0), 0u);
}

// For a corrupt reply, letter and text hold what the decoder had already written before it found
// the fault.
struct StatusCase {
  const char* name;
  const char* reply;
  const char* class_name;
  const char* letter;
  const char* text;
  int32_t n1, n5;
};
// For class S, 5 with a last number of 0 is stalled because it exceeds 3; 20 is stalled because it
// is not below 16; 2 meets neither rule and is SERVICE. The numbers are stored only after all five
// parse, so "1/2/3" fills letter and text but leaves the numbers 0, while a missing tab leaves
// everything untouched.
constexpr StatusCase kStatus[] = {
    {"stalled_from_sixteen", "Sbusy\t20/1/2/3/4", "STALLED", "S", "busy", 20, 4},
    {"stalled_idle", "Sx\t5/0/0/0/0", "STALLED", "S", "x", 5, 0},
    {"service", "Sx\t2/0/0/0/0", "SERVICE", "S", "x", 2, 0},
    {"authorization", "Aauth\t1/2/3/4/5", "AUTHORIZATION", "A", "auth", 1, 5},
    {"projection_hex", "P\t0x10/0/0/0/1", "PROJECTION", "P", "", 16, 1},
    {"quality", "Qq\t1/1/1/1/1", "QUALITY", "Q", "q", 1, 1},
    {"unknown_letter", "Zz\t1/1/1/1/1", "UNKNOWN", "Z", "z", 1, 1},
    {"three_numbers", "Sx\t1/2/3", "CORRUPT RESPONSE", "S", "x", 0, 0},
    {"no_tab", "Sx 1/2/3/4/5", "CORRUPT RESPONSE", "", "", 0, 0},
    {"letter_in_numbers", "Sx\t1/2/a/4/5", "CORRUPT RESPONSE", "S", "x", 0, 0},
    {"empty", "", "CORRUPT RESPONSE", "", "", 0, 0},
};
class StatusReply : public testing::TestWithParam<StatusCase> {};
TEST_P(StatusReply, DecodesClassAndNumbers) {
  const StatusCase& c = GetParam();
  char letter[2] = "";
  char text[kInitConflictTextSize] = "";
  // Zeroed so that outputs the decoder leaves alone compare equal to the 0 in the table.
  int32_t n[5] = {};
  EXPECT_STREQ(orvxDecodeInitConflict(c.reply, letter, text, &n[0], &n[1], &n[2], &n[3], &n[4]), c.class_name);
  EXPECT_STREQ(letter, c.letter);
  EXPECT_STREQ(text, c.text);
  EXPECT_EQ(n[0], c.n1);
  EXPECT_EQ(n[4], c.n5);
}
INSTANTIATE_TEST_SUITE_P(Replies, StatusReply, testing::ValuesIn(kStatus),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

/*
 * Tests how probe_host() reaches its verdict: from the environment setting, from a replacement
 * function, and from the network on loopback. Injected socket failures shut out ICMP so that the
 * TCP path runs even where ICMP sockets are allowed. The replacement belongs to the whole process,
 * so the test that sets it takes it out again.
 */
#include "platform/host_probe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/fault.h"
#include "platform/net.h"
#include "tests/support/test_support.h"

namespace {

struct EnvCase {
  const char* name;
  const char* setting;
  const char* host;
  bool answered;
};
class HostProbeEnvironment : public testing::TestWithParam<EnvCase> {};

// The first entry that names the host (or "*") decides.
TEST_P(HostProbeEnvironment, SettingDecides) {
  const EnvCase& c = GetParam();
  nuvtest::scoped_env env("NUV_HOST_PROBE", c.setting);
  const platform::probe_result r = platform::probe_host(c.host, 7600, 100);
  EXPECT_EQ(r.answered, c.answered);
  EXPECT_EQ(r.method, platform::probe_method::replaced);
}
// FirstEntryWins would give false if a later "*" could override an entry that names the host.
const EnvCase kEnvCases[] = {
    {"Deaf", "hostA=deaf", "hostA", false},
    {"Answers", "hostA=answer", "hostA", true},
    {"AnyHost", "*=deaf", "hostB", false},
    {"FirstEntryWins", "hostB=answer,*=deaf", "hostB", true},
    {"WildcardAfterOthers", "hostA=answer,*=deaf", "hostC", false},
    {"EntryWithoutVerdictSkipped", "hostA,*=answer", "hostA", true},
};
INSTANTIATE_TEST_SUITE_P(Settings, HostProbeEnvironment, testing::ValuesIn(kEnvCases),
                         [](const auto& i) { return std::string(i.param.name); });

bool every_host_deaf(const char*) { return false; }

TEST(HostProbe, ReplacementInThisProcess) {
  platform::set_host_probe(&every_host_deaf);
  EXPECT_FALSE(platform::probe_host("127.0.0.1", 7600, 100).answered);
  platform::set_host_probe(nullptr);
}

TEST(HostProbe, LoopbackAnswersTheRealProbe) {
  // Should the system refuse both ICMP sockets, a refused connection to port 1 still counts as an
  // answer.
  EXPECT_TRUE(platform::probe_host("127.0.0.1", 1, 1000).answered);
}

// The .invalid domain is reserved and never resolves, so the verdict comes from the failed lookup.
TEST(HostProbe, UnknownHostDoesNotAnswer) {
  EXPECT_FALSE(platform::probe_host("no-such-host.invalid", 1, 100).answered);
}

// Neither ICMP socket may be opened: a TCP connection decides, and a
// refusal counts as an answer as much as an accepted connection does.
TEST(HostProbe, TcpFallbackCountsAcceptAndRefusal) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int listener = platform::tcp_listen(addr, 1);
  ASSERT_GE(listener, 0);
  // The address was bound with port 0, so the system chose the port and it has to be read back.
  ASSERT_TRUE(platform::local_address(listener, &addr));
  const int open_port = ntohs(addr.sin_port);
  {
    // The two failures use up the datagram and the raw ICMP open; the socket call of the TCP try
    // then goes through.
    platform::scoped_fault no_icmp(platform::sys_op::socket, 1, EPERM, 2);
    const platform::probe_result r = platform::probe_host("127.0.0.1", open_port, 1000);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.method, platform::probe_method::tcp);
  }
  platform::close_socket(listener);  // now the port refuses
  platform::scoped_fault no_icmp(platform::sys_op::socket, 1, EPERM, 2);
  const platform::probe_result r = platform::probe_host("127.0.0.1", open_port, 1000);
  EXPECT_TRUE(r.answered);
  EXPECT_EQ(r.method, platform::probe_method::tcp);
}

}  // namespace

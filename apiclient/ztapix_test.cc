// The ztapix exports against a byte-recording fake server.
#include "apiclient/ztapix_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apiclient/ztapix_transport.h"
#include "tests/support/fake_server.h"

namespace {

using nuvtest::fake_server;

// Builds one record of five lines, each ended by CR LF; n marks the second line so that a test can
// tell records apart.
std::string record(int n, const std::string& key_line, const std::string& last_line) {
  return key_line + "\r\nLINE A" + std::to_string(n) + "\r\nLINE B\r\n" + last_line + "\r\n/12345/\r\n";
}

class Ztapix : public testing::Test {
 protected:
  void use(const fake_server& server) { ASSERT_EQ(NUVService("127.0.0.1", server.port().c_str()), 0); }
  // Address, flag and kept socket belong to the process, so without this reset the next test would
  // inherit them. Clearing a set flag also closes the connection that a test left open.
  void TearDown() override {
    const std::uint8_t off = 0;
    NUVproxy(&off);
    NUVproxy(&off);
    ASSERT_EQ(NUVService("localhost", "7500"), 0);
  }
  char reply_[4097] = {};
};

struct ServiceCase {
  const char* name;
  const char* host;
  std::string port;
  std::int32_t result;
};

class ZtapixService : public Ztapix, public testing::WithParamInterface<ServiceCase> {};

// A valid address is stored first, so that a refusal can be seen to leave both host and port
// untouched.
TEST_P(ZtapixService, BadAddressKeepsTheOldOne) {
  ASSERT_EQ(NUVService("old.example", "7600"), 0);
  EXPECT_EQ(NUVService(GetParam().host, GetParam().port.c_str()), GetParam().result);
  const bool taken = GetParam().result == 0;
  EXPECT_STREQ(ztapix_host(), taken ? GetParam().host : "old.example");
  EXPECT_STREQ(ztapix_port(), taken ? GetParam().port.c_str() : "7600");
}

// One character over the 256 allowed. It has to be defined before kServiceCases, which keeps a
// pointer into it.
const std::string kLongHost(257, 'h');
// 0x1d4c is 7500. "0007500" fills the 7 characters the field allows and reads as octal, 3904,
// which passes because the low 16 bits need only be non-zero; the text is stored as given. The low
// bits of "-1" are non-zero too, so it is the sign that gets it refused.
const ServiceCase kServiceCases[] = {
    {"port_zero", "h", "0", -1},
    {"letter_after_digits", "h", "75a", -1},
    {"longer_than_its_field", "h", "00000007500", -1},
    {"host_too_long", kLongHost.c_str(), "7500", -1},
    {"host_empty", "", "7500", -1},
    {"minus_one", "h", "-1", -1},
    {"plus_sign", "h", "+7500", -1},
    {"hexadecimal", "h", "0x1d4c", 0},
    {"seven_characters", "h", "0007500", 0},
};
INSTANTIATE_TEST_SUITE_P(Addresses, ZtapixService, testing::ValuesIn(kServiceCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Ztapix, PingGivesTheServersAnswer) {
  fake_server server({{"<SOCKET><<FIN>>"}});
  use(server);
  char reply[256];
  EXPECT_EQ(NUVPing(reply), 0);
  // The end marker is not part of the answer.
  EXPECT_STREQ(reply, "<SOCKET>");
  EXPECT_EQ(server.requests()[0].bytes, "<cmd=ping>");
}

struct StatCase {
  const char* name;
  const char* status;
  std::int32_t free;
};

class ZtapixStat : public Ztapix, public testing::WithParamInterface<StatCase> {};

TEST_P(ZtapixStat, FreeSlotsFromTheStatusText) {
  fake_server server({{std::string(GetParam().status) + "<<FIN>>"}});
  use(server);
  char reply[256];
  EXPECT_EQ(NUVStat(reply), GetParam().free);
}

// The result is slots less used: 8 - 2 = 6 in burst_line, where the text between the two numbers
// is skipped. A text that names no slots or no usage gives 0, while more used than slots, a number
// beyond int or no number at all gives -1.
constexpr StatCase kStatCases[] = {
    {"one_of_four_used", "POOL\r\nPERS[4]: used=1 timeout=600\r\n", 3},
    {"burst_line", "PERS[8]: burst=1 used=2 timeout=600\r\n", 6},
    {"no_persistent_slots", "PERS[NONE]:", 0},
    {"no_pers_text", "<SOCKET>", 0},
    {"no_used", "PERS[4]: timeout=600", 0},
    {"used_beyond_slots", "PERS[4]: used=5", -1},
    {"slots_out_of_range", "PERS[99999999999]: used=1", -1},
    {"not_a_number", "PERS[x]: used=1", -1},
};
INSTANTIATE_TEST_SUITE_P(Texts, ZtapixStat, testing::ValuesIn(kStatCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Ztapix, ElevenLinesAreNotAMultipleOfFive) {
  std::string reply;
  for (int i = 0; i < 11; ++i) reply += "L\r\n";
  fake_server server({{reply + "<<FIN>>"}});
  use(server);
  EXPECT_EQ(NUVapigen(reply_, "1 MAIN ST"), -1);
  EXPECT_STREQ(reply_, "// ERROR: Address lines 11 is not a multiple of 5.");
}

TEST_F(Ztapix, ReplyBeyond4096BytesIsRefused) {
  // Over the caller's limit yet within the 65536-byte exchange buffer, so the reply arrives whole
  // and its true length can be reported.
  fake_server server({{std::string(5000, 'x') + "<<FIN>>"}});
  use(server);
  EXPECT_EQ(NUVapigen(reply_, "1 MAIN ST"), -1);
  EXPECT_STREQ(reply_, "// ERROR: Response packet length(5000) exceeds 4096.");
}

TEST_F(Ztapix, ObservationAloneIsNoAddress) {
  fake_server server({{"NO MATCH<<FIN>>"}});
  use(server);
  // No CR LF means zero lines, and 0 is a multiple of 5, so the request succeeds with no records
  // and the accessor below finds none.
  EXPECT_EQ(NUVapigen2(reply_, "X"), 0);
  char l[5][129];
  const std::int32_t one = 1;
  EXPECT_EQ(NUVgen2lines(&one, l[0], l[1], l[2], l[3], l[4]), -1);
}

// A reply that failed on the kept connection (here: more than the client
// takes, without its end marker) leaves bytes that a later request must
// never read as its own: the connection is closed and requests fail until
// the flag is set again.
TEST_F(Ztapix, AFailedKeptConnectionAnswersNoLaterRequest) {
  // 70000 bytes overrun the 65536-byte exchange buffer. The second entry answers the third
  // request, because the second request never reaches the server.
  fake_server server({{std::string(70000, 'x')}, {"THIRD<<FIN>>"}, {"NO MATCH<<FIN>>"}});
  use(server);
  const std::uint8_t on = 1;
  NUVproxy(&on);
  // With 0 lines per address a successful reply comes back as it is, so its text can be compared
  // directly.
  const std::int32_t none = 0;
  EXPECT_EQ(NUVapin(reply_, "1 MAIN ST", &none), -1);
  EXPECT_EQ(NUVapin(reply_, "2 MAIN ST", &none), -1);
  EXPECT_STREQ(reply_, "ERROR: the kept connection failed; set the keep-open flag again");
  EXPECT_TRUE(server.wait_closed(1));
  NUVproxy(&on);
  EXPECT_EQ(NUVapin(reply_, "3 MAIN ST", &none), 0);
  EXPECT_STREQ(reply_, "THIRD");
  const std::vector<nuvtest::fake_request> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].connection, 2);
  EXPECT_EQ(requests[1].bytes, "3 MAIN ST");
}

TEST_F(Ztapix, ServerClosingMidReplyGivesTheTcpErrorText) {
  fake_server server({{"//KEY=1\r\nA", true}});
  use(server);
  EXPECT_EQ(NUVapigen(reply_, "X"), -1);
  // Only the start is compared; the text after it is left open and printed if the check fails.
  EXPECT_EQ(std::string(reply_).rfind("ERROR: TcpClientRecv.recv(", 0), 0u) << reply_;
}

TEST_F(Ztapix, RecordsGiveTheirLinesCityStateZipKeysAndFootnotes) {
  // The two records differ on purpose: the first has all the keys and a full last line, the second
  // ends at AQF= and has a last line too short for a state.
  const std::string reply = record(1, "//KEY=7 REL=98 AQF=S$ CRT=C001 DPV=1 ELOT=0042A CNTY=SANGAMON CO",
                                   "SPRINGFIELD IL 62701-1234") +
                            record(2, "//KEY=8 REL=90 AQF=H", "X");
  fake_server server({{reply + "<<FIN>>"}});
  use(server);
  ASSERT_EQ(NUVapigen2(reply_, "@@NAME@@1 MAIN ST"), 2);
  EXPECT_EQ(server.requests()[0].bytes, "@@NAME@@1 MAIN ST");
  const std::int32_t one = 1, two = 2, zero = 0, three = 3;
  char l[5][129];
  EXPECT_EQ(NUVgen2lines(&one, l[0], l[1], l[2], l[3], l[4]), 1);
  EXPECT_STREQ(l[1], "LINE A1");
  EXPECT_STREQ(l[4], "/12345/");
  // Old content in the out shows that a bad index empties it.
  std::strcpy(l[0], "stale");
  EXPECT_EQ(NUVgen2lines(&zero, l[0], l[1], l[2], l[3], l[4]), -1);
  EXPECT_STREQ(l[0], "");
  EXPECT_EQ(NUVgen2lines(&three, l[0], l[1], l[2], l[3], l[4]), -1);

  char city[129], state[3], zip[11];
  EXPECT_EQ(NUVgen2csz(&one, city, state, zip), 1);
  EXPECT_STREQ(city, "SPRINGFIELD");
  EXPECT_STREQ(state, "IL");
  EXPECT_STREQ(zip, "62701-1234");
  EXPECT_EQ(NUVgen2csz(&two, city, state, zip), 2);  // a one-character last line
  EXPECT_STREQ(zip, "");
  EXPECT_STREQ(state, "");
  EXPECT_EQ(NUVgen2csz(&zero, city, state, zip), -1);

  char rel[33], aqf[33], crt[33], dpv[33], elot[33], cnty[129];
  EXPECT_EQ(NUVgen2keys(&one, rel, aqf, crt, dpv, elot, cnty), 1);
  EXPECT_STREQ(rel, "98");
  EXPECT_STREQ(aqf, "S$");
  EXPECT_STREQ(crt, "C001");
  EXPECT_STREQ(dpv, "1");
  EXPECT_STREQ(elot, "0042A");
  EXPECT_STREQ(cnty, "SANGAMON CO");
  EXPECT_EQ(NUVgen2keys(&two, rel, aqf, crt, dpv, elot, cnty), 2);  // AQF ends the line
  EXPECT_STREQ(aqf, "H");
  // The search position already stands at the line's end after AQF=, so the later keys come out
  // empty.
  EXPECT_STREQ(crt, "");

  // Unlike the other accessors, this one must leave its outs alone on a bad index.
  char footnote[10] = "keep", c[4] = {'k', 'k', 'k', 'k'};
  EXPECT_EQ(NUVgen2dpv(&zero, footnote, &c[0], &c[1], &c[2], &c[3]), -1);
  EXPECT_STREQ(footnote, "keep");
  EXPECT_EQ(NUVgen2dpv(&two, footnote, &c[0], &c[1], &c[2], &c[3]), 2);  // short last line: no state
  EXPECT_EQ(NUVgen2dpv(&one, footnote, &c[0], &c[1], &c[2], &c[3]), 1);
}

TEST_F(Ztapix, BrokenKeptConnectionFailsUntilProxyIsCalledAgain) {
  fake_server server({{"NO MATCH<<FIN>>", true}, {"NO MATCH<<FIN>>"}});
  use(server);
  const std::uint8_t on = 1;
  ASSERT_EQ(NUVproxy(&on), 0);
  EXPECT_EQ(NUVapigen(reply_, "A"), 0);  // answered, then the server closed
  // The close must have happened before B is sent, or the outcome would depend on timing.
  ASSERT_TRUE(server.wait_closed(1));
  // B fails on the dead socket, which closes it; C is then refused without any network traffic.
  // Neither opens a new connection, so the count stays at 1 until the flag is set again.
  EXPECT_EQ(NUVapigen(reply_, "B"), -1);
  EXPECT_EQ(NUVapigen(reply_, "C"), -1);
  EXPECT_EQ(server.connections(), 1);
  ASSERT_EQ(NUVproxy(&on), 0);
  EXPECT_EQ(NUVapigen(reply_, "D"), 0);
  EXPECT_EQ(server.connections(), 2);
}

}  // namespace

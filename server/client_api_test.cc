// The engine library's client exports against a byte-recording fake
// server: what goes over the wire, on which connection, and what each
// answer (or broken answer) gives.
#include "server/client_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "matching/thread_record.h"
#include "server/client_address.h"
#include "server/client_transport.h"
#include "tests/support/fake_server.h"

namespace {

using nuvtest::fake_answer;
using nuvtest::fake_server;

// Scripts a fake server with a list of answers, points the client at its port, calls an export and
// compares the recorded bytes and connection numbers. Answers are used up in the order requests
// arrive, whichever connection carries them, so a script reads as the expected course of the test.
// An answer flagged true ends its connection after its bytes. Address, kept connection and
// diagnostic flag persist between calls, so the fixture puts them back after each test. Status
// parsing, masks, word checks and line building are tested without a server.
constexpr std::int32_t kNewConnection = 0;
constexpr std::int32_t kKept = kKeptConnectionMode;

class ClientApi : public testing::Test {
 protected:
  // Must run before the first request of a test, or the client would still go to the default
  // address.
  void use(const fake_server& server) { ASSERT_TRUE(set_client_address("127.0.0.1", server.port().c_str())); }
  void TearDown() override {
    client_close_kept();
    client_set_diagnostic(false);
    // The fake server of the finished test is gone along with its port, so the next test starts
    // from a fixed address.
    ASSERT_TRUE(set_client_address("localhost", "7500"));
  }
};

TEST_F(ClientApi, RecordRequestGoesOnANewConnectionPerCall) {
  fake_server server({{"<reply one><<FIN>>"}, {"<reply two><<FIN>>"}});
  use(server);
  const std::int32_t mask = 1;
  std::int32_t length = 0;
  EXPECT_STREQ(AMSWin32Svc(nullptr, &mask, "ADDR", "NAME", &length), "<reply one>");
  // Eleven is the length of "<reply one>"; the end marker is not counted.
  EXPECT_EQ(length, 11);
  EXPECT_STREQ(AMSWin32Svc(nullptr, &mask, "ADDR2", "NAME2", &length), "<reply two>");
  const std::vector<nuvtest::fake_request> got = server.requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, "<<1>>NAME\nADDR");
  EXPECT_EQ(got[1].bytes, "<<1>>NAME2\nADDR2");
  EXPECT_NE(got[0].connection, got[1].connection);
  EXPECT_EQ(client_kept_socket(), -1);
}

TEST_F(ClientApi, TooLongRequestIsRefusedBeforeConnecting) {
  fake_server server({{"<x><<FIN>>"}});
  use(server);
  // One character past the limit of 1024.
  const std::string request(1025, 'A');
  EXPECT_STREQ(AMSWin32Cmd(request.c_str()), "request too int (1025) - max (1024)");
  const std::int32_t mask = 0;
  std::int32_t length = 0;
  // The limit applies to the whole request, not the address: "<<0>>" is 5, "N" and the newline 2,
  // the address 1024, together 1031.
  const std::string address(1024, 'B');
  EXPECT_STREQ(AMSPersistentSvc(nullptr, &mask, address.c_str(), "N", &length),
               "request too int (1031) - max (1024)");
  EXPECT_EQ(length, -1);
  // The length check comes before any connect, so the server sees nothing.
  EXPECT_EQ(server.connections(), 0);
}

// One answer to "<cmd=pers>", the number the export makes of it, and whether the connection must
// still be open afterwards.
struct PersistentCase {
  const char* name;
  const char* answer;
  std::int32_t result;
  bool kept;
};

class PersistentRequest : public ClientApi, public testing::WithParamInterface<PersistentCase> {};

TEST_P(PersistentRequest, AnswerGivesResultAndKeepsOnlyAGrantedConnection) {
  fake_server server({{std::string(GetParam().answer) + "<<FIN>>"}});
  use(server);
  EXPECT_EQ(AMSRqstPersistentSvc(), GetParam().result);
  EXPECT_EQ(client_kept_socket() >= 0, GetParam().kept);
  // Guards the index on the next line; exactly one request also shows that a refusal is not
  // retried.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].bytes, "<cmd=pers>");
}

constexpr PersistentCase kPersistentCases[] = {
    {"free_slot", "<ready>", 1, true},
    {"no_persistent_slots", "<none>", 2, false},
    {"slots_full", "<denied>", 0, false},
};
INSTANTIATE_TEST_SUITE_P(Answers, PersistentRequest, testing::ValuesIn(kPersistentCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ClientApi, StopOfPersistentConnectionSendsDoneOnItAndDropsIt) {
  fake_server server({{"<ready><<FIN>>"}, {"<done><<FIN>>"}});
  use(server);
  ASSERT_EQ(AMSRqstPersistentSvc(), 1);
  EXPECT_EQ(AMStopPersistentSvc(), 1);
  EXPECT_EQ(client_kept_socket(), -1);
  const auto got = server.requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].bytes, "<cmd=done>");
  // "<cmd=done>" has to travel on the granted connection, since a new one would leave the slot it
  // is meant to give back untouched.
  EXPECT_EQ(got[0].connection, got[1].connection);
}

TEST_F(ClientApi, OneShotRequestLeavesTheKeptConnectionAlone) {
  // The second answer goes to the one-shot connection although the first is still open, because
  // answers follow the order of requests.
  fake_server server({{"<ready><<FIN>>"}, {"<once><<FIN>>"}, {"<kept><<FIN>>"}});
  use(server);
  ASSERT_EQ(AMSRqstPersistentSvc(), 1);
  const int kept = client_kept_socket();
  EXPECT_STREQ(AMSWin32Cmd("<cmd=ping>"), "<once>");
  EXPECT_EQ(client_kept_socket(), kept);
  EXPECT_STREQ(AMSInetdCmd("<cmd=ping>"), "<kept>");
  const auto got = server.requests();
  ASSERT_EQ(got.size(), 3u);
  // Requests 0 and 2 share the kept connection; request 1, the one-shot, has its own.
  EXPECT_EQ(got[0].connection, got[2].connection);
  EXPECT_NE(got[0].connection, got[1].connection);
}

TEST_F(ClientApi, KeptConnectionClosedByTheServerIsOpenedAgain) {
  // A server that is not persistent ends each connection after its reply.
  fake_server server({{"<one><<FIN>>", true}, {"<two><<FIN>>"}});
  use(server);
  EXPECT_STREQ(AMSInetdCmd("<cmd=ping>"), "<one>");
  // Waits until the first connection has really ended; otherwise the second call might go out
  // before the close and test a different path.
  ASSERT_TRUE(server.wait_closed(1));
  EXPECT_STREQ(AMSInetdCmd("<cmd=ping>"), "<two>");
  // The first connection and its replacement.
  EXPECT_EQ(server.connections(), 2);
  EXPECT_GE(client_kept_socket(), 0);
}

// The server ends a connection that is not persistent just after its reply;
// a request that goes out on it in that moment is closed unanswered.
struct UnansweredCase {
  // Also names the test instance, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<fake_answer> answers;
  const char* reply;    // of the second AMSInetdCmd
  std::size_t requests;  // the server received
  int connections;
};

class UnansweredKeptRequest : public ClientApi, public testing::WithParamInterface<UnansweredCase> {};

TEST_P(UnansweredKeptRequest, IsSentAgainOnlyWhenAReusedConnectionClosedBeforeAnyByte) {
  const UnansweredCase& c = GetParam();
  fake_server server(c.answers);
  use(server);
  // This first exchange leaves a connection open, so the next call is the one that reuses it.
  EXPECT_STREQ(AMSInetdCmd("<cmd=ping>"), "<one>");
  EXPECT_STREQ(AMSInetdCmd("<cmd=ping>"), c.reply);
  const auto got = server.requests();
  ASSERT_EQ(got.size(), c.requests);
  EXPECT_EQ(server.connections(), c.connections);
  // A repeated request must be the same, byte for byte, as the one that went unanswered.
  for (const auto& request : got) EXPECT_EQ(request.bytes, "<cmd=ping>");
}

// In the first case request 1 is answered, request 2 is closed without a byte, and its repeat
// opens a second connection: 3 requests, 2 connections. In the second case "<tw" gives the 3 in
// the error text, and the third answer stays unused.
const UnansweredCase kUnansweredCases[] = {
    {"closed_before_reply_goes_again", {{"<one><<FIN>>"}, {"", true}, {"<two><<FIN>>"}}, "<two>", 3, 2},
    // Part of a reply came: the request was served, so it is not sent again.
    {"closed_mid_reply_fails", {{"<one><<FIN>>"}, {"<tw", true}, {"<two><<FIN>>"}},
     "ERROR: TcpClientRecv.recv(failed packet length rcvd=3 retries=3 seconds=5 useconds=0)", 2, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, UnansweredKeptRequest, testing::ValuesIn(kUnansweredCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ClientApi, NewConnectionClosedBeforeAnyByteIsNotSentAgain) {
  // The second answer is there to be taken, so a client that wrongly tried again would get "<two>"
  // and fail the test. A fresh connection cannot have gone stale between requests, so its close
  // counts as an error at once.
  fake_server server({{"", true}, {"<two><<FIN>>"}});
  use(server);
  EXPECT_STREQ(AMSInetdCmd("<cmd=ping>"),
               "ERROR: TcpClientRecv.recv(failed packet length rcvd=0 retries=3 seconds=5 useconds=0)");
  EXPECT_EQ(server.requests().size(), 1u);
  // A failed exchange drops the connection instead of keeping it for the next call.
  EXPECT_EQ(client_kept_socket(), -1);
}

TEST_F(ClientApi, DiagnosticReplyIsCutAtItsLengthAndItsWordsBecomeTokens) {
  // "00012" and 7 more characters make the reply's own 12; the words follow.
  fake_server server({{"00012ABCDEFG123\tMAIN\tST<<FIN>>"}});
  use(server);
  std::int32_t mask = 0;
  // Sets the client flag as well as the mask bit; the flag is what makes the reply split into
  // tokens.
  AMSetDiagnosticLog(&mask);
  EXPECT_EQ(mask, 2);
  std::int32_t length = 0;
  EXPECT_STREQ(AMSWin32Svc(nullptr, &mask, "123 MAIN ST", "", &length), "00012ABCDEFG");
  // The server sent 23 characters before the marker; the export replaces that count with the 12
  // the reply states for itself.
  EXPECT_EQ(length, 12);
  thread_record* r = current_record();
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->tokens[0].text, "123");
  EXPECT_STREQ(r->tokens[1].text, "MAIN");
  EXPECT_STREQ(r->tokens[2].text, "ST");
  // An empty name still leaves its newline, so the address starts on the second line.
  EXPECT_EQ(server.requests()[0].bytes, "<<2>>\n123 MAIN ST");
}

TEST_F(ClientApi, ReplyFillingTheBufferWithoutTheMarkerFails) {
  // Ten characters more than the buffer size and no end marker, so the client must stop at the
  // buffer's end and report a failure.
  fake_server server({{std::string(kClientReplySize + 10, 'x')}});
  use(server);
  EXPECT_EQ(svc_request_once("<cmd=big_>"), -1);
  // Searching backwards from position 0 tests for a prefix, so the rest of the text is free to
  // differ.
  EXPECT_EQ(std::string(client_reply()).rfind("ERROR: TcpClientRecv", 0), 0u) << client_reply();
}

TEST_F(ClientApi, ServerClosingMidReplyGivesTheTcpErrorText) {
  fake_server server({{"<half a re", true}});
  use(server);
  std::int32_t length = 0;
  const std::int32_t mask = 0;
  // The export returns the shared reply buffer even on failure, where it holds the error text; the
  // length of -1 tells the two apart.
  EXPECT_STREQ(AMSWin32Svc(nullptr, &mask, "A", "B", &length), client_reply());
  EXPECT_EQ(length, -1);
  EXPECT_EQ(std::string(client_reply()).rfind("ERROR: TcpClientRecv.recv(", 0), 0u) << client_reply();
}

// A host and port for NUVService and the result it must give; 0 means the address was taken.
struct ServiceCase {
  const char* name;
  const char* host;
  std::string port;
  std::int32_t result;
};

class ServiceAddress : public ClientApi, public testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceAddress, BadAddressKeepsTheOldOne) {
  // Sets a known address first, so that a refused one can be seen to have changed neither host nor
  // port.
  ASSERT_EQ(NUVService("old.example", "7600"), 0);
  EXPECT_EQ(NUVService(GetParam().host, GetParam().port.c_str()), GetParam().result);
  if (GetParam().result != 0) {
    EXPECT_STREQ(client_host_text(), "old.example");
    EXPECT_STREQ(client_port_text(), "7600");
  } else {
    EXPECT_STREQ(client_host_text(), GetParam().host);
  }
}

// One character past the 256 allowed. It stands before the table because the table keeps a pointer
// into it.
const std::string kLongHost(257, 'h');
// 65536 is a valid number, but its low 16 bits are zero, so it is refused just like port 0. Digits
// followed by a letter are refused rather than cut to 75.
const ServiceCase kServiceCases[] = {
    {"port_zero", "h", "0", -1},
    {"letter_after_digits", "h", "75a", -1},
    {"low_bits_zero", "h", "65536", -1},
    {"host_too_long", kLongHost.c_str(), "7500", -1},
    {"good", "127.0.0.1", "7501", 0},
};
INSTANTIATE_TEST_SUITE_P(Addresses, ServiceAddress, testing::ValuesIn(kServiceCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ClientApi, BrowseCommandIsByteExactAndReadsItsStatusField) {
  // A browse reply opens with a status field of six characters, here "3" and five blanks; the
  // caller gets the text after it.
  fake_server server({{"3     row1\r\n<<FIN>>"}, {"x<<FIN>>"}});
  use(server);
  const std::int32_t mode = kNewConnection, n1 = 7, n2 = 8, n3 = 9, n4 = 10;
  std::int32_t status = 99;
  EXPECT_STREQ(PAINTERZp5(&mode, "12345", &n1, &n2, &n3, &n4, &status), "row1\r\n");
  EXPECT_EQ(status, 3);
  // The ZIP follows the command name directly, and tabs separate only the numbers after it.
  EXPECT_EQ(server.requests()[0].bytes, "<cmd=pzp512345\t7\t8\t9\t10>");
  // A reply shorter than the status field is a failure.
  EXPECT_STREQ(PAINTERZp5(&mode, "12345", &n1, &n2, &n3, &n4, &status), client_reply());
  // The reply "x" has one character, fewer than the six of the field, so the status becomes -1 and
  // the raw reply is returned.
  EXPECT_EQ(status, -1);
}

struct StatusCase {
  const char* name;
  const char* reply;
  bool read;
  std::int32_t status;
};

class StatusField : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusField, ReadsOnlyANumberWithinItsSixCharacters) {
  // A value found in no reply, so the failing cases can show that the output was left alone.
  std::int32_t status = 1234;
  const std::string reply = GetParam().reply;
  EXPECT_EQ(read_status_field(reply.c_str(), static_cast<int>(reply.size()), &status), GetParam().read);
  EXPECT_EQ(status, GetParam().status);
}

// "1234567" gives 123456 because reading stops after six characters. "12" fails for being shorter
// than the field, and "12x" because only blanks may follow the number.
constexpr StatusCase kStatusCases[] = {
    {"count", "12    data", true, 12},
    {"negative", "-2    text", true, -2},
    {"digits_past_field", "1234567", true, 123456},
    {"short", "12", false, 1234},
    {"no_number", "abc   ", false, 1234},
    {"blank", "      ", false, 1234},
    {"letters_after", "12x   ", false, 1234},
};
INSTANTIATE_TEST_SUITE_P(Replies, StatusField, testing::ValuesIn(kStatusCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ClientApi, CityDetailListsAtMostFourFinanceNumbersOfTenRows) {
  std::string rows;
  // Every row has ten characters: six digits, a tab, the 5 and the line end.
  for (int i = 0; i < 10; ++i) rows += std::to_string(100000 + i) + "\t5\r\n";
  // Ten rows make 100 characters, so the status field is "100" padded with three blanks; here it
  // holds the size of the data, not the number of rows.
  fake_server server({{std::to_string(rows.size()) + std::string(6 - std::to_string(rows.size()).size(), ' ') +
                       rows + "<<FIN>>"}});
  use(server);
  const std::int32_t mode = kNewConnection, state = 3, city = 44;
  std::int32_t group = 0, several = 0, finance = 0;
  // Sixteen bytes more than the 48 a caller provides, all filled with '#', so that a write running
  // on to the end would show.
  char list[48 + 16];
  std::memset(list, '#', sizeof list);
  EXPECT_EQ(PAINTERCtyDetail(&mode, &state, &city, &group, &several, &finance, list), 10);
  // Four numbers of six digits and three commas take 27 characters; the other six rows are counted
  // in the result but not listed.
  EXPECT_STREQ(list, "100000,100001,100002,100003");
  EXPECT_EQ(list[sizeof list - 1], '#');
  EXPECT_EQ(group, 5);
  EXPECT_EQ(several, 1);
  // The rows hold ten different finance numbers, so there is no single one to give.
  EXPECT_EQ(finance, -1);
  // The state key becomes the suffix of both table names, and the city key the number in the
  // condition.
  EXPECT_EQ(server.requests()[0].bytes,
            "<cmd=psql SELECT DISTINCT fno,apg FROM cty_3 cty JOIN zp5_3 zp5 ON cty.apc=zp5.apc WHERE cty.apc=44>");
}

TEST_F(ClientApi, HighriseTextsAreEscapedInTheStatement) {
  fake_server server({{"0     <<FIN>>"}});
  use(server);
  // The group goes in as -2 but appears in the statement as 2.
  const std::int32_t mode = kNewConnection, state = 1, group = -2, street = 3;
  std::int32_t status = -5;
  PAINTERHgrOn(&mode, &state, &group, &street, "1' OR '1'='1", "9\\", &status);
  EXPECT_EQ(status, 0);
  const std::string sent = server.requests()[0].bytes;
  // Each quote and backslash inside a text gets a backslash in front, so the text cannot end its
  // own literal: the single backslash after the 9 is sent as two.
  EXPECT_NE(sent.find("hgr.apg=2 AND hgr.aps=3 AND hgr.sno BETWEEN '1\\' OR \\'1\\'=\\'1' AND '9\\\\'>"),
            std::string::npos)
      << sent;
}

TEST(ClientMask, ServiceListGivesItsBits) {
  // EWS is 4 and RDI is 32, and the bits are added together.
  EXPECT_EQ(AMSXlateSvcEnable("EWS,RDI"), 36);
  EXPECT_EQ(AMSXlateSvcEnable("SLK,LOT,LAX,PRC"), 8 + 16 + 64 + 128);
  // Names must match in full and in case: "EWSX" is too long, the empty entry matches nothing, and
  // "rdi" is lower case.
  EXPECT_EQ(AMSXlateSvcEnable("EWSX,,rdi"), 0);
  std::int32_t mask = 8;
  // Follows one mask through the calls: 8 gains bit 1 to give 9, then bit 2 to give 11, and the
  // reset clears both, leaving 8. Bits from the service list survive.
  EXPECT_EQ(AMSetBatch(&mask), 9);
  EXPECT_EQ(AMSetDiagnosticLog(&mask), 11);
  EXPECT_TRUE(client_diagnostic());
  EXPECT_EQ(AMSResetDiagnosticLog(&mask), 8);
  EXPECT_FALSE(client_diagnostic());
  mask = 3;
  // Resetting batch clears the diagnostic bit too, so 3 becomes 0 and not 2.
  EXPECT_EQ(AMSResetBatch(&mask), 0);
}

struct WordCase {
  const char* word;
  std::int32_t illegal_tail;  // PainterIllegalCharacters
  std::int32_t number;        // NUVCheckNumber
};

class WordChecks : public testing::TestWithParam<WordCase> {};

TEST_P(WordChecks, IllegalTailAndNumberTest) {
  EXPECT_EQ(PainterIllegalCharacters(GetParam().word), GetParam().illegal_tail);
  EXPECT_EQ(NUVCheckNumber(GetParam().word), GetParam().number);
}

// The tail counts from the first illegal character to the end, so "AB;C" gives 2 for ";C". For the
// number test, ten characters with a digit pass and eleven do not; a slash or a lower-case letter
// fails, and some three-letter words pass without any digit.
constexpr WordCase kWordCases[] = {
    {"AB;C", 2, 0},       {"ABC", 0, 0},         {"", 0, 0},          {"123", 0, 1},
    {"A-1", 0, 1},        {"N.5", 0, 1},         {"A/1", 0, 0},       {"ONE", 0, 1},
    {"OFC", 0, 1},        {"TEN", 0, 1},         {"TWO", 0, 1},       {"ADM", 0, 1},
    {"THREE", 0, 0},      {"ABCDEFGHIJ1", 0, 0}, {"ABCDEFGHI1", 0, 1}, {"~X", 2, 0},
    {"12,3", 2, 1},       {"a1", 0, 0},
};
// No name function here: the words contain characters that test names may not have, and one is
// empty, so the cases are numbered instead.
INSTANTIATE_TEST_SUITE_P(Words, WordChecks, testing::ValuesIn(kWordCases));

}  // namespace

namespace {

TEST(ClientInProcess, LineSetFillsTheThreadsLineBuffers) {
  const std::int32_t lines = 2, spacing = 0;
  AMSLineSet("S", "", "", "", "123", "", "MAIN", "ST", "", "APT", "4", "", "", "NY", &lines, &spacing);
  // The empty parts leave no double blanks between the words.
  EXPECT_STREQ(AMSLineOne(), "123 MAIN ST APT 4");
  EXPECT_STREQ(AMSLineTwo(), "");
  // Each buffer has one byte more than its longest text, for the NUL.
  char last[129] = {}, state[3] = {}, zip[6] = {}, zip4[5] = {};
  EXPECT_EQ(AMSParseLast("SAN JUAN PR 00926-1234", last, state, zip, zip4), 1);
  EXPECT_STREQ(last, "SAN JUAN");
  EXPECT_STREQ(zip4, "1234");
  const std::int32_t code = 29;
  EXPECT_STREQ(AMSObservation(&code), "MATCHED");
  std::int32_t result = 0;
  // Needs no request: with null for the other arguments it still returns an empty text and sets
  // the result to 255.
  EXPECT_STREQ(ZTDPVpainterC(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &result),
               "");
  EXPECT_EQ(result, 255);
  // A length past the text stops at its NUL (ASan sees any read beyond).
  const std::int32_t long_length = 1000, exact = 9;
  const char text[] = "1 MAIN ST";
  // Nine is the exact length of the text, so both calls must see the same characters and give the
  // same result.
  EXPECT_EQ(ZTDPVinterfaceNOCODE(text, &long_length), ZTDPVinterfaceNOCODE(text, &exact));
}

}  // namespace

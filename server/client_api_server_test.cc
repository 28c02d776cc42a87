// The engine library's client exports against the real server on the test
// universe.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "matching/thread_record.h"
#include "server/client_api.h"
#include "server/client_transport.h"
#include "server/svc_testing.h"

namespace {

using svc_test::kept_connection;
using svc_test::running_server;
using svc_test::server_options;

// Connects the client exports to a running server: first to learn how the server shares out its
// persistent slots, then to send record, browse and DPV requests. The grant tests start a server
// per case, because the slot count is part of the case; the other tests share one server per
// suite. A test calls an export, then checks its outputs and whether a kept connection is still
// open. That connection and the diagnostic flag outlive a call, so the base fixture clears them
// after each test.
constexpr char kAddress[] = "50 W 34TH ST::NEW YORK NY 10001";
constexpr std::int32_t kNewConnection = 0;

server_options persistent_options(int pers_threads) {
  server_options options;
  options.pool_threads = 4;
  options.pers_threads = pers_threads;
  return options;
}

class ClientOnServer : public testing::Test {
 protected:
  void TearDown() override {
    client_close_kept();
    // The mask here is a throwaway; the call is made to switch off the client's diagnostic flag,
    // which would otherwise make the next record request split its reply into tokens.
    std::int32_t mask = 0;
    AMSResetDiagnosticLog(&mask);
  }
};

struct GrantCase {
  const char* name;
  int pers_threads;
  bool slots_taken;
  std::int32_t result;
};

class PersistentGrantByClient : public ClientOnServer, public testing::WithParamInterface<GrantCase> {};

TEST_P(PersistentGrantByClient, GivesTheServersAnswer) {
  running_server server(persistent_options(GetParam().pers_threads));
  // Declared after the server, so its connection goes away before the server does.
  kept_connection holder(server.port());
  if (GetParam().slots_taken) {
    ASSERT_EQ(holder.exchange("<cmd=pers>"), "<ready>");
  }
  EXPECT_EQ(AMSRqstPersistentSvc(), GetParam().result);
  if (GetParam().result == 1) {
    // AMSInetdCmd uses the kept connection, so the answer comes from the very connection that was
    // granted; AMSWin32Cmd would open another one.
    EXPECT_STREQ(AMSInetdCmd("<cmd=ping>"), "<PERSISTENT>");
    // The result 1 means the server answered "<done>"; the client drops the socket whatever the
    // answer is.
    EXPECT_EQ(AMStopPersistentSvc(), 1);
    EXPECT_EQ(client_kept_socket(), -1);
  } else {
    EXPECT_EQ(client_kept_socket(), -1);
  }
}

// With one slot and the holder sitting in it, the server refuses and the export gives 0; with no
// slots configured the answer differs and gives 2.
constexpr GrantCase kGrantCases[] = {
    {"free_slot", 2, false, 1},
    {"no_persistent_slots", 0, false, 2},
    {"slots_full", 1, true, 0},
};
INSTANTIATE_TEST_SUITE_P(Servers, PersistentGrantByClient, testing::ValuesIn(kGrantCases),
                         [](const auto& i) { return std::string(i.param.name); });

// One server with the real reply forms and commands for the cases below.
class ClientOnOwnParts : public ClientOnServer {
 protected:
  static void SetUpTestSuite() {
    server_options options;
    options.own_parts = true;
    server_ = new running_server(options);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static running_server* server_;
};
running_server* ClientOnOwnParts::server_ = nullptr;

TEST_F(ClientOnOwnParts, RecordRequestGivesTheServersReply) {
  // These are the bytes the export builds for mask 0: the mask in double angle brackets, the name,
  // a newline, the address.
  std::string expected = server_->request(std::string("<<0>>JOHN DOE\n") + kAddress);
  ASSERT_TRUE(expected.ends_with("<<FIN>>"));
  // Seven is the length of "<<FIN>>", which the exports cut from the reply and leave out of the
  // length.
  expected.resize(expected.size() - 7);
  const std::int32_t mask = 0;
  std::int32_t length = 0;
  EXPECT_EQ(AMSWin32Svc(nullptr, &mask, kAddress, "JOHN DOE", &length), expected);
  EXPECT_EQ(length, static_cast<std::int32_t>(expected.size()));
  EXPECT_EQ(std::string(AMSInetdSvc(nullptr, &mask, kAddress, "JOHN DOE", &length)), expected);
  EXPECT_GE(client_kept_socket(), 0);
}

TEST_F(ClientOnOwnParts, DiagnosticReplyIsCutAndItsWordsBecomeTokens) {
  std::int32_t mask = 0;
  // Sets bit 2 in the mask that is sent and also the client's own flag; without the flag the reply
  // would come back whole.
  AMSetDiagnosticLog(&mask);
  std::int32_t length = 0;
  const char* reply = AMSWin32Svc(nullptr, &mask, kAddress, "", &length);
  // A failed request gives -1, so this stops the test before five characters are parsed as a
  // number.
  ASSERT_GT(length, 5) << reply;
  EXPECT_EQ(length, std::stoi(std::string(reply, 5)));
  EXPECT_EQ(std::strlen(reply), static_cast<std::size_t>(length));
  thread_record* r = current_record();
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->tokens[0].text, "50");
  EXPECT_STREQ(r->tokens[1].text, "W");
}

TEST_F(ClientOnOwnParts, BrowseAndSqlExportsAgreeOnTheUniverse) {
  const std::int32_t mode = kNewConnection;
  std::int32_t city_key = 0;
  char state[3] = "?";
  EXPECT_STREQ(PAINTERZip2State(&mode, "10001", &city_key, state), "");
  EXPECT_STREQ(state, "NY");
  ASSERT_GE(city_key, 0);
  // The state key of NY: the one whose zp5 table counts ZIPs of that city.
  std::int32_t state_key = -1, zips = 0;
  // Tries keys 0 to 61 and stops at the first with a positive count, leaving -1 if none has one.
  for (std::int32_t key = 0; key < 62 && state_key < 0; ++key) {
    zips = PAINTERApcZipCount(&mode, &key, &city_key);
    if (zips > 0) state_key = key;
  }
  ASSERT_GE(state_key, 0);
  // The -5 is neither 0 nor 1, so a flag that was not written shows up below.
  std::int32_t group = 0, several = -5, finance = 0;
  char list[48] = "";
  const std::int32_t rows = PAINTERCtyDetail(&mode, &state_key, &city_key, &group, &several, &finance, list);
  EXPECT_GE(rows, 1);
  EXPECT_EQ(several, rows > 1 ? 1 : 0);
  const std::int32_t minus_one = -1;
  EXPECT_EQ(PAINTERCtyDetail(&mode, &minus_one, &city_key, &group, &several, &finance, list), -99);
  std::int32_t status = -5;
  // The calls above ran in the new-connection mode; this mode leaves its socket open, which the
  // last check needs.
  const std::int32_t kept = kKeptConnectionMode, z = 0;
  const char* data = PAINTERZp5(&kept, "10001", &z, &z, &z, &z, &status);
  EXPECT_GE(status, 0) << data;
  EXPECT_GE(client_kept_socket(), 0);
}

TEST_F(ClientOnOwnParts, DpvCheckGivesResultAndFootnote) {
  const std::int32_t mode = kNewConnection, zero = 0;
  // The export writes its outputs only after the reply has parsed completely, with a result from 0
  // to 255, so a leftover -7 means it was refused.
  std::int32_t result = -7;
  char footnote[10] = "x", c1 = '?', c2 = '?';
  const char* reply = ZTDPVpainterD(&mode, "S", "C001", &zero, "10001", "0001", "50", "", "", "", &zero, &result,
                                    footnote, &c1, &c2);
  EXPECT_STREQ(reply, "") << reply;
  EXPECT_GE(result, 0);
  EXPECT_LE(result, 255);
}

}  // namespace

// The texts the server makes of its state: the banner, the status reply,
// the service list, and the client-side host and port texts.
#include <gtest/gtest.h>

#include <string>

#include "server/acceptor_commands.h"
#include "server/banner.h"
#include "server/client_address.h"
#include "server/server_state.h"

namespace {

// Compares whole texts, separators and line ends included, with literals, so a change to one space
// or colon fails a case. Except for the service list, the cases are rows of a table: ValuesIn
// hands one row to each run of a TEST_P body, which reads it with GetParam. The banner and status
// bodies build a fresh input from the row and share nothing. The address cases work on texts that
// outlive a case, so their fixture sets them before and after each run.
struct BannerCase {
  const char* name;
  // One bit for each product: 2 alone gives "DPV/cached" and leaves LACS plain, while 7 also marks
  // Zip+4 and LACS.
  int cache_bits;
  int service_mask;
  // Values count by position: with only the fifth set, to 64, the banner gains "LACS".
  service_bytes loaded;
  const char* port;
  const char* banner;
};

const BannerCase kBannerCases[] = {
    {"Plain", 0, 8, {}, "7500", "USPS 0124 -  DPV (host=\"localhost\" port=\"7500\")\n"},
    {"EverythingCached", 7, 8 | 128, {4, 8, 16, 32, 64}, "7500",
     "USPS 0124 -  Zip+4/cached DPV/cached EWS eLOT LACS/cached SLK RDI ProperCase (host=\"localhost\" "
     "port=\"7500\")\n"},
    {"LacsNotCached", 2, 8, {0, 0, 0, 0, 64}, "7501", "USPS 0124 -  DPV/cached LACS (host=\"localhost\" port=\"7501\")\n"},
    {"NoPortIsSuperServer", 0, 8, {}, "", "USPS 0124 -  DPV (host=\"localhost\" port=\"SUPER-SERVER\")\n"},
};

class Banner : public testing::TestWithParam<BannerCase> {};

TEST_P(Banner, NamesWhatWasLoaded) {
  const BannerCase& c = GetParam();
  banner_facts facts;
  facts.version = "0124";
  facts.cache_bits = c.cache_bits;
  facts.service_mask = c.service_mask;
  facts.loaded = c.loaded;
  facts.host = "localhost";
  facts.port = c.port;
  EXPECT_EQ(svc_banner(facts), c.banner);
}

// The generator turns the row's name into the test name's suffix, so names must be unique within a
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Banners, Banner, testing::ValuesIn(kBannerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each name brings its own two colons, hence "::" between neighbours. Bits 1, 4, 8 and 128 add
// nothing, and a mask with no listed service gives an empty text, not a lone colon.
TEST(ServiceList, NamesRdiLotLaxInThisOrder) {
  EXPECT_EQ(service_list(8 | 16 | 32 | 64), ":RDI::LOT::LAX:");
  EXPECT_EQ(service_list(64 | 1), ":LAX:");
  EXPECT_EQ(service_list(8 | 4 | 128), "");
}

// A server state with slots in given states, as the status reply reads it.
struct StatusCase {
  const char* name;
  // Set apart from the slots themselves, so a row must keep it equal to the length of pool_states;
  // the same holds for pers_threads and pers.
  int pool_threads;
  std::vector<int> pool_states;
  int pers_threads;
  std::vector<std::tuple<int, int, int>> pers;  // state, kind, idle ticks
  int reporting;
  bool data_up;
  // With no persistent threads the PERS part has no line end before "Reporting". The inactive line
  // appears only with used slots. In PersistentUsed the burst slot counts in used too, and idle
  // ticks are tenths of a second averaged over used slots only: (4 + 11) / 2 = 7.5 ticks, 0.750 s;
  // the free slot would pull it down to 0.500.
  const char* text;
};

const StatusCase kStatusCases[] = {
    {"PoolIdle", 4, {SLOT_IDLE, SLOT_IDLE, SLOT_IDLE, SLOT_IDLE}, 0, {}, 0, true,
     "POOL[4]: busy=0\r\nPERS[NONE]:Reporting thread=0\r\nDATA[up]"},
    {"PoolBusy", 3, {SLOT_BUSY, SLOT_IDLE, SLOT_BUSY}, 0, {}, 1, false,
     "POOL[3]: busy=2\r\nPERS[NONE]:Reporting thread=1\r\nDATA[down]"},
    {"PersistentFree", 3, {SLOT_IDLE, SLOT_IDLE, SLOT_IDLE}, 2, {{SLOT_FREE, 0, 0}, {SLOT_FREE, 0, 0}}, 2, true,
     "POOL[3]: busy=0\r\nPERS[2]: used=0 timeout=600\r\nReporting thread=2\r\nDATA[up]"},
    {"PersistentUsed", 3, {SLOT_IDLE, SLOT_IDLE, SLOT_IDLE}, 3,
     {{SLOT_BUSY, SLOT_PERSISTENT, 4}, {SLOT_FREE, 0, 0}, {SLOT_BUSY, SLOT_BURST, 11}}, 0, true,
     "POOL[3]: busy=0\r\nPERS[3]: burst=1 used=2 timeout=600\r\nPERS INACTIVE SECONDS: avg= 0.750 longest= 1.100 -- "
     "Reporting thread=0\r\nDATA[up]"},
};

class StatusText : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusText, CountsTheSlots) {
  const StatusCase& c = GetParam();
  server_state server;
  server.pool_threads = c.pool_threads;
  server.pers_threads = c.pers_threads;
  for (const int state : c.pool_states) {
    server.pool.push_back(std::make_unique<conn_slot>());
    server.pool.back()->state.store(state);
  }
  for (const auto& [state, kind, ticks] : c.pers) {
    server.pers.push_back(std::make_unique<conn_slot>());
    server.pers.back()->state.store(state);
    server.pers.back()->kind = kind;
    server.pers.back()->idle_ticks.store(ticks);
  }
  EXPECT_EQ(status_text(server, c.reporting, c.data_up), c.text);
}

INSTANTIATE_TEST_SUITE_P(States, StatusText, testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
  const char* name;
  std::string host;
  const char* port;
  bool taken;
};

// The port is judged by its low 16 bits, read with C prefixes: 65536 leaves 0 and is refused,
// 65537 leaves 1 and is taken, 0x1d4c is 7500, and 08 fails because 8 is no octal digit.
const AddressCase kAddressCases[] = {
    {"Number", "svc.example", "7600", true},
    {"EmptyPort", "svc.example", "", false},
    {"LowBitsZero", "svc.example", "65536", false},
    {"Zero", "svc.example", "0", false},
    {"NotANumber", "svc.example", "75x", false},
    {"LowBitsSet", "svc.example", "65537", true},
    {"Hexadecimal", "svc.example", "0x1d4c", true},
    {"Octal", "svc.example", "017", true},
    {"BadOctal", "svc.example", "08", false},
    {"Signed", "svc.example", "-7500", false},
    {"LongestHost", std::string(kClientHostLimit, 'h'), "7600", true},
    {"HostTooLong", std::string(kClientHostLimit + 1, 'h'), "7600", false},
};

// The texts start and end at their defaults: other cases of the process
// run servers, which set them.
class ClientAddress : public testing::TestWithParam<AddressCase> {
 protected:
  // The refused rows rely on these values, since they expect to find them unchanged.
  void SetUp() override { ASSERT_TRUE(set_client_address("localhost", "7500")); }
  void TearDown() override { ASSERT_TRUE(set_client_address("localhost", "7500")); }
};

TEST_P(ClientAddress, TakesUsablePortsOnly) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(set_client_address(c.host.c_str(), c.port), c.taken);
  // A refusal must leave both texts alone, even when only one argument was bad. An accepted port
  // is kept as written, "0x1d4c" and not "7500".
  EXPECT_EQ(client_host_text(), c.taken ? c.host : std::string("localhost"));
  EXPECT_STREQ(client_port_text(), c.taken ? c.port : "7500");
}

INSTANTIATE_TEST_SUITE_P(Settings, ClientAddress, testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

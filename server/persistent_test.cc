// Persistent connections on the test universe: the grant, the requests in
// order, the idle time-out and reclaim, the status text, and ends that the
// client forces.
#include "server/persistent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "server/svc_testing.h"

namespace {

using svc_test::kept_connection;
using svc_test::running_server;
using svc_test::server_options;

constexpr char kAddress[] = "50 W 34TH ST::NEW YORK NY 10001";

server_options persistent_options(int pers_threads, int pers_timeout = 600) {
  server_options options;
  options.pool_threads = 4;
  options.pers_threads = pers_threads;
  options.pers_timeout = pers_timeout;
  return options;
}

std::string stat_of(const running_server& server) { return server.request("<cmd=stat>"); }

bool slots_in_use_reach(const running_server& server, int used) {
  const std::string line = "used=" + std::to_string(used) + " ";
  return svc_test::eventually([&] { return stat_of(server).find(line) != std::string::npos; });
}

// Requests of every kind that a persistent connection serves, with the
// answers that a one-shot connection gives (where the two levels answer
// alike).
std::vector<std::string> mixed_requests() {
  std::vector<std::string> list;
  for (int i = 0; i < 100; ++i) {
    switch (i % 5) {
      case 0: list.push_back(std::string("<<1>>JOHN DOE\n") + kAddress); break;
      case 1: list.push_back(std::string("@@jo doe@@\r\n") + kAddress); break;
      case 2: list.push_back("<cmd=echo\t" + std::to_string(i) + ">"); break;
      case 3: list.push_back("<cmd=svcs>"); break;
      default: list.push_back("<<3>>JANE ROE\n1 MAIN ST::BUFFALO NY 14201"); break;
    }
  }
  return list;
}

TEST(PersistentConnection, AnswersInOrderAsOneShotRequestsDo) {
  running_server server(persistent_options(4));
  const std::vector<std::string> requests = mixed_requests();
  std::vector<std::string> one_shot;
  for (const std::string& r : requests) {
    std::string reply = server.request(r);
    ASSERT_TRUE(reply.ends_with("<<FIN>>")) << reply;
    one_shot.push_back(reply.substr(0, reply.size() - 7));
  }
  kept_connection connection(server.port());
  ASSERT_EQ(connection.exchange("<cmd=pers>"), "<ready>");
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(connection.exchange(requests[i]), one_shot[i]) << requests[i];
  }
  EXPECT_EQ(connection.exchange("<cmd=ping>"), "<PERSISTENT>");
  EXPECT_EQ(connection.exchange("<cmd=pers>"), "<ready>");
  EXPECT_EQ(connection.exchange("<cmd=nope>"), "<unsupported command>");
  EXPECT_EQ(connection.exchange("<cmd=done>"), "<done>");
  EXPECT_TRUE(connection.closed_by_server());
  EXPECT_TRUE(slots_in_use_reach(server, 0)) << stat_of(server);
  EXPECT_EQ(server.stop(), 0) << server.log();
}

TEST(PersistentConnection, StatusNamesTheSlotsInUse) {
  running_server server(persistent_options(4));
  kept_connection connection(server.port());
  ASSERT_EQ(connection.exchange("<cmd=pers>"), "<ready>");
  const std::string stat = stat_of(server);
  EXPECT_EQ(stat.rfind("POOL[4]: busy=0\r\nPERS[4]: used=1 timeout=600\r\nPERS INACTIVE SECONDS: avg=", 0), 0u)
      << stat;
  EXPECT_NE(stat.find(" -- Reporting thread="), std::string::npos) << stat;
  // On the persistent connection the reporting thread is its slot.
  EXPECT_TRUE(connection.exchange("<cmd=stat>").ends_with("Reporting thread=0\r\nDATA[up]")) << stat;
  EXPECT_EQ(connection.exchange("<cmd=done>"), "<done>");
  EXPECT_TRUE(slots_in_use_reach(server, 0)) << stat_of(server);
  EXPECT_EQ(stat_of(server), "POOL[4]: busy=0\r\nPERS[4]: used=0 timeout=600\r\nReporting thread=0\r\nDATA[up]<<FIN>>");
}

struct ForcedEndCase {
  const char* name;
  bool reset;  // a reset, else a close
};

class PersistentForcedEnd : public testing::TestWithParam<ForcedEndCase> {};

// A client that goes away frees its slot at once, not after the idle time-out.
TEST_P(PersistentForcedEnd, FreesTheSlot) {
  running_server server(persistent_options(2));
  std::vector<std::unique_ptr<kept_connection>> connections;
  for (int i = 0; i < 2; ++i) {
    connections.push_back(std::make_unique<kept_connection>(server.port()));
    ASSERT_EQ(connections.back()->exchange("<cmd=pers>"), "<ready>");
  }
  EXPECT_TRUE(slots_in_use_reach(server, 2)) << stat_of(server);
  for (auto& c : connections) {
    if (GetParam().reset) {
      c->reset();
    } else {
      c.reset();
    }
  }
  EXPECT_TRUE(slots_in_use_reach(server, 0)) << stat_of(server);
  EXPECT_EQ(server.stop(), 0) << server.log();
}

INSTANTIATE_TEST_SUITE_P(Ends, PersistentForcedEnd,
                         testing::Values(ForcedEndCase{"Close", false}, ForcedEndCase{"Reset", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PersistentGrant, WithoutSlotsAnswersNone) {
  running_server server(persistent_options(0));
  EXPECT_EQ(server.request("<cmd=pers>"), "<none><<FIN>>");
  EXPECT_EQ(server.request("<cmd=brst 7>"), "<none><<FIN>>");
}

// With every slot in use a request is denied; the idlest connection past
// the idle limit is told to end, and the next request gets its slot.
TEST(PersistentGrant, ReclaimsTheIdlestConnection) {
  // PERS_TIMEOUT 5: an idle limit of 25 ticks (2.5 s), a time-out at 50.
  running_server server(persistent_options(2, 5));
  // Each connection sends at once: one left silent for 100 ms is closed.
  kept_connection idle(server.port());
  ASSERT_EQ(idle.exchange("<cmd=pers>"), "<ready>");
  kept_connection busy(server.port());
  ASSERT_EQ(busy.exchange("<cmd=pers>"), "<ready>");
  const auto& slots = the_server().pers;
  ASSERT_TRUE(svc_test::eventually([&] { return slots[0]->idle_ticks.load() >= 26; }));
  // The other connection has just served a request: not idle.
  ASSERT_EQ(busy.exchange("<cmd=echo>"), "<cmd=echo>");
  EXPECT_EQ(server.request("<cmd=pers>"), "<denied><<FIN>>");
  EXPECT_NE(server.log().find("PERSISTENT REQUEST REFUSED: none available"), std::string::npos);
  EXPECT_TRUE(idle.closed_by_server());
  EXPECT_TRUE(slots_in_use_reach(server, 1)) << stat_of(server);
  kept_connection next(server.port());
  EXPECT_EQ(next.exchange("<cmd=pers>"), "<ready>");
  EXPECT_EQ(busy.exchange("<cmd=ping>"), "<PERSISTENT>");
}

TEST(PersistentGrant, IdleConnectionTimesOut) {
  running_server server(persistent_options(2, 5));
  kept_connection connection(server.port());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(connection.exchange("<cmd=pers>"), "<ready>");
  EXPECT_TRUE(connection.closed_by_server());
  // Fifty empty waits of 100 ms: not before about five seconds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
}

TEST(PersistentGrant, FailedGrantLeavesTheSlotFree) {
  running_server server(persistent_options(1));
  {
    const platform::scoped_fault no_thread(platform::sys_op::thread, 1, EAGAIN);
    EXPECT_EQ(server.request("<cmd=pers>"), "<denied><<FIN>>");
  }
  EXPECT_NE(server.log().find("ERROR: create_pers_thread.PTHREAD_CREATE()"), std::string::npos) << server.log();
  EXPECT_EQ(server.request("<cmd=stat>"),
            "POOL[4]: busy=0\r\nPERS[1]: used=0 timeout=600\r\nReporting thread=0\r\nDATA[up]<<FIN>>");
  kept_connection connection(server.port());
  EXPECT_EQ(connection.exchange("<cmd=pers>"), "<ready>");
}

// One client address holds at most PEER_SLOTS slots (0: half of them);
// the slot it gives back is its own again.
struct PeerLimitCase {
  const char* name;
  int pers_threads;
  int peer_slots;
  int granted;
};

class PersistentPeerLimit : public testing::TestWithParam<PeerLimitCase> {};

TEST_P(PersistentPeerLimit, DeniesThePeerPastItsShare) {
  const PeerLimitCase& c = GetParam();
  svc_test::server_options options = persistent_options(c.pers_threads);
  options.peer_slots = c.peer_slots;
  running_server server(options);
  std::vector<std::unique_ptr<kept_connection>> held;
  for (int i = 0; i < c.granted; ++i) {
    held.push_back(std::make_unique<kept_connection>(server.port()));
    ASSERT_EQ(held.back()->exchange(i % 2 == 0 ? "<cmd=pers>" : "<cmd=brst 7>"), i % 2 == 0 ? "<ready>" : "<burst>");
  }
  EXPECT_EQ(server.request("<cmd=brst 7>"), "<denied><<FIN>>");
  EXPECT_EQ(server.request("<cmd=pers>"), "<denied><<FIN>>");
  EXPECT_NE(server.log().find("PERSISTENT REQUEST REFUSED: peer limit"), std::string::npos) << server.log();
  ASSERT_EQ(held.front()->exchange("<cmd=done>"), "<done>");
  EXPECT_TRUE(slots_in_use_reach(server, c.granted - 1)) << stat_of(server);
  kept_connection next(server.port());
  EXPECT_EQ(next.exchange("<cmd=pers>"), "<ready>");
}

INSTANTIATE_TEST_SUITE_P(Limits, PersistentPeerLimit,
                         testing::Values(PeerLimitCase{"HalfOfFour", 4, 0, 2}, PeerLimitCase{"HalfOfThreeIsOne", 3, 0, 1},
                                         PeerLimitCase{"Set", 4, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop ends the open connections and waits for their threads.
TEST(PersistentStop, EndsOpenConnections) {
  running_server server(persistent_options(4));
  const long long svc_memory = the_server().svc_memory.load();
  std::vector<std::unique_ptr<kept_connection>> connections;
  for (int i = 0; i < 3; ++i) {
    connections.push_back(std::make_unique<kept_connection>(server.port()));
    ASSERT_EQ(connections.back()->exchange("<cmd=pers>"), "<ready>");
  }
  EXPECT_GT(the_server().svc_memory.load(), svc_memory);
  EXPECT_EQ(server.stop(), 0) << server.log();
  for (auto& c : connections) EXPECT_TRUE(c->closed_by_server());
  EXPECT_EQ(the_server().svc_memory.load(), 0);
}

}  // namespace

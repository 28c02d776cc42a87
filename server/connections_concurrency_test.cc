// The server under a mixed load: one-shot requests, persistent and burst
// conversations, status and ping, and clients that vanish mid-request, all
// at once. Every completed reply equals a sequential run's, no slot stays
// in use, and a stop during the load ends the server with its counts saved.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/burst_testing.h"
#include "server/svc_testing.h"

namespace {

using svc_test::calls;
using svc_test::kept_connection;
using svc_test::running_server;

// The status checks below spell this value out as "POOL[8]", so change them together.
constexpr int kPoolThreads = 8;
constexpr int kBurstClients = 8;
constexpr int kBlocks = 20;
constexpr std::size_t kBlockRecords = 6;
constexpr int kPersistentClients = 16;
constexpr int kOneShotClients = 24;
constexpr int kStatusClients = 8;
constexpr int kVanishingClients = 8;
constexpr int kRounds = 6;

// The lasting conversations take 24 of the 64 persistent slots, 8 burst and 16 persistent. The
// other 40 leave room for the vanishing clients, whose slots may come free a little after they
// have gone.
svc_test::server_options load_options() {
  svc_test::server_options options;
  options.pool_threads = kPoolThreads;
  options.pers_threads = 64;
  return options;
}

// One-shot and persistent requests with their sequential replies.
struct request_set {
  // Both lists run in parallel: replies[i] answers requests[i].
  std::vector<std::string> requests;
  std::vector<std::string> replies;  // without "<<FIN>>"
};

// Call this before the load starts, because the replies taken here one at a time are the reference
// for the clients. The set has two plain commands and two request forms for each of up to eight
// addresses, so at most 18 requests.
request_set sequential_requests(const running_server& server) {
  request_set set;
  set.requests = {"<cmd=svcs>", "<cmd=echo\tload>"};
  const std::vector<burst_test::address_record> records = burst_test::universe_records();
  for (std::size_t i = 0; i < records.size() && i < 8; ++i) {
    std::string address;
    // Joins the lines with "::" between them: lines A and B become "A::B".
    for (const std::string& line : records[i].lines) address += (address.empty() ? "" : "::") + line;
    set.requests.push_back("<<1>>" + records[i].name + "\n" + address);
    set.requests.push_back("@@" + records[i].name + "@@\r\n" + address);
  }
  for (const std::string& request : set.requests) {
    const std::string reply = server.request(request);
    // Drops the seven characters of "<<FIN>>", which one-shot replies carry and persistent ones do
    // not, so that one list serves both kinds of client.
    set.replies.push_back(reply.substr(0, reply.size() - 7));
  }
  return set;
}

// The block that the burst clients send: the first addresses of the universe.
std::string load_block() {
  std::vector<burst_test::address_record> records = burst_test::universe_records();
  records.resize(kBlockRecords);
  return burst_test::block_of(burst_test::body_of(records), static_cast<int>(kBlockRecords));
}

// The failures that the clients saw, gathered for the report.
class failures {
 public:
  // Called from many client threads at once, hence the lock. The cap of 20 keeps the report
  // readable when a broken server makes every request fail.
  void add(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (list_.size() < 20) list_.push_back(text);
  }
  // Takes no lock, so call it only after the threads that add have been joined.
  std::string all() const {
    std::string text;
    for (const std::string& f : list_) text += f + "\n";
    return text;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> list_;
};

void one_shot_client(const running_server& server, const request_set& set, int seed, failures& seen) {
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < set.requests.size(); ++k) {
      // The seed shifts the starting point so that clients send different requests at the same
      // moment. With 18 requests, seed 3 begins at index 3 and wraps round to end at index 2.
      const std::size_t i = (k + static_cast<std::size_t>(seed)) % set.requests.size();
      const std::string got = server.request(set.requests[i]);
      if (got != set.replies[i] + "<<FIN>>") seen.add("one-shot " + set.requests[i] + " gave " + got);
    }
  }
}

void persistent_client(int port, const request_set& set, int seed, failures& seen) {
  kept_connection connection(port);
  // Without the grant every later exchange would fail too, so one entry is recorded and the client
  // gives up.
  if (connection.exchange("<cmd=pers>") != "<ready>") return seen.add("pers not granted");
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < set.requests.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(seed)) % set.requests.size();
      const std::string got = connection.exchange(set.requests[i]);
      if (got != set.replies[i]) seen.add("persistent " + set.requests[i] + " gave " + got);
    }
  }
  if (connection.exchange("<cmd=done>") != "<done>") seen.add("persistent done");
}

void burst_client_run(int port, const std::string& block, const std::string& expected, failures& seen) {
  burst_test::burst_client client(port);
  if (client.open() != "<burst>") return seen.add("burst not granted");
  for (int b = 0; b < kBlocks; ++b) {
    const std::string got = client.run(block);
    // Stops at the first wrong block, as the blocks after it on the same connection would tell
    // nothing new.
    if (got != expected) return seen.add("burst block " + std::to_string(b) + " gave " + got);
  }
  if (client.connection().exchange("<cmd=done>") != "<done>") seen.add("burst done");
}

void status_client(const running_server& server, failures& seen) {
  for (int round = 0; round < kRounds * 4; ++round) {
    if (server.request("<cmd=ping>") != "<SOCKET><<FIN>>") seen.add("ping");
    // Only the start of the reply is compared, because the busy count changes while the other
    // clients run.
    if (server.request("<cmd=stat>").rfind("POOL[8]: busy=", 0) != 0) seen.add("stat");
  }
}

// Clients that go away in the middle: a half request, a persistent
// connection dropped, a half block reset.
void vanishing_client(int port, const std::string& block, int seed) {
  // Seeded with the client's number, so each client draws the same sequence of cuts and resets in
  // every run.
  std::mt19937 random(static_cast<unsigned>(seed));
  for (int round = 0; round < kRounds; ++round) {
    {
      kept_connection c(port);
      (void)c.send("<<1>>JOHN DOE\n50 W 3");
      c.reset();
    }
    {
      kept_connection c(port);
      (void)c.exchange("<cmd=pers>");
      (void)c.send("<<1>>JOHN DOE\n");
      // About half of the connections are reset; the others are left to the destructor of c, so
      // the server meets both kinds of ending.
      if (random() % 2 == 0) c.reset();
    }
    {
      burst_test::burst_client c(port);
      (void)c.open();
      (void)c.connection().exchange(burst_test::kBurstCommand);
      (void)c.connection().send(block.substr(0, 1 + random() % (block.size() - 1)));
      c.connection().reset();
    }
  }
}

// Takes the reference replies first, then runs all five kinds of client together and compares. The
// final checks come after the join, when no client can still hold a slot on purpose.
TEST(ConnectionLoad, RepliesEqualASequentialRunAndNoSlotStaysInUse) {
  running_server server(load_options());
  const int port = server.port();
  const request_set set = sequential_requests(server);
  const std::string block = load_block();
  std::string expected_lines;
  {
    // The inner scope ends this connection before the load begins.
    burst_test::burst_client client(port);
    ASSERT_EQ(client.open(), "<burst>");
    expected_lines = client.run(block);
    // Guards the reference itself: if it were an error text, the burst clients could all agree
    // with it and the test would pass for nothing.
    ASSERT_EQ(burst_test::lines_of(expected_lines).size(), kBlockRecords) << expected_lines;
  }

  failures seen;
  std::vector<std::thread> clients;
  for (int i = 0; i < kBurstClients; ++i) {
    clients.emplace_back([&] { burst_client_run(port, block, expected_lines, seen); });
  }
  for (int i = 0; i < kPersistentClients; ++i) {
    // i is captured by value because the loop changes it while the thread runs. The captured
    // references stay valid because every thread is joined before the test returns.
    clients.emplace_back([&, i] { persistent_client(port, set, i, seen); });
  }
  for (int i = 0; i < kOneShotClients; ++i) {
    clients.emplace_back([&, i] { one_shot_client(server, set, i, seen); });
  }
  for (int i = 0; i < kStatusClients; ++i) clients.emplace_back([&] { status_client(server, seen); });
  for (int i = 0; i < kVanishingClients; ++i) clients.emplace_back([&, i] { vanishing_client(port, block, i); });
  for (std::thread& c : clients) c.join();
  EXPECT_EQ(seen.all(), "");

  // Polled, since the server frees the slots of vanished clients on its own threads, possibly
  // after the clients were joined.
  EXPECT_TRUE(svc_test::eventually([&] {
    return server.request("<cmd=stat>").rfind("POOL[8]: busy=0\r\nPERS[64]: used=0 timeout=600\r\n", 0) == 0;
  })) << server.request("<cmd=stat>");
  EXPECT_EQ(server.request("<cmd=ping>"), "<SOCKET><<FIN>>");
  EXPECT_EQ(server.stop(), 0) << server.log();
}

// A stop in the middle of the load ends every kind of connection; the
// counters are saved once.
TEST(ConnectionLoad, StopDuringTheLoadSavesTheCounts) {
  // The counter is reached through a free function and not through this server, so an earlier test
  // may have left a count in it.
  calls().saved = 0;
  running_server server(load_options());
  const int port = server.port();
  const request_set set = sequential_requests(server);
  const std::string block = load_block();
  std::atomic<bool> stopped{false};
  std::vector<std::thread> clients;
  failures ignored;  // replies cut by the stop are expected here
  for (int i = 0; i < kBurstClients; ++i) {
    clients.emplace_back([&] {
      burst_test::burst_client client(port);
      if (client.open() != "<burst>") return;
      // Ends on the flag, or earlier when a reply holds no tab, which is how a conversation cut by
      // the stop shows itself here.
      while (!stopped.load() && client.run(block).find('\t') != std::string::npos) {
      }
    });
  }
  for (int i = 0; i < kPersistentClients; ++i) {
    clients.emplace_back([&, i] { persistent_client(port, set, i, ignored); });
  }
  for (int i = 0; i < kOneShotClients; ++i) {
    clients.emplace_back([&, i] { one_shot_client(server, set, i, ignored); });
  }
  // Gives the clients time to get into their conversations, so that the stop meets live
  // connections.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto stop_start = std::chrono::steady_clock::now();
  EXPECT_EQ(server.stop(), 0) << server.log();
  // The time is reported, not checked: it is the benchmark's to judge.
  std::printf("the stop during the load took %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - stop_start)
                                         .count()));
  // Set only after stop() has returned, so the flag cannot end the burst clients before the stop
  // does its work.
  stopped.store(true);
  // The one-shot clients still use the server object after the stop, so it must outlive this join.
  for (std::thread& c : clients) c.join();
  EXPECT_EQ(calls().saved.load(), 1);
  // Zero shows that the memory counted for the connections was given back, even for those cut
  // short.
  EXPECT_EQ(the_server().svc_memory.load(), 0);
}

}  // namespace

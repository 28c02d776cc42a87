// Persistent and burst connections that clients break: processes killed in
// the middle of a conversation, half blocks, endless bytes, connections
// dropped without "<cmd=done>". Afterwards no slot is in use, and the
// descriptors and the svc memory count are back at their baseline.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/burst_testing.h"
#include "server/svc_testing.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace {

using svc_test::kept_connection;
using svc_test::running_server;

constexpr int kKilledClients = 24;
constexpr int kHalfBlocks = 20;
constexpr int kDroppedPersistent = 500;
constexpr int kDroppedAtOnce = 50;

// A client process holding a conversation of `mode` until it is killed.
pid_t start_client(const char* mode, int port) {
  const std::string script = nuvtest::source_dir() + "/tests/support/conversation_client.py";
  const std::string port_text = std::to_string(port);
  const char* argv[] = {"python3", script.c_str(), mode, port_text.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  return pid;
}

bool at_rest(const running_server& server) {
  return server.request("<cmd=stat>").rfind("POOL[4]: busy=0\r\nPERS[64]: used=0 timeout=600\r\n", 0) == 0;
}

TEST(ConnectionSurvival, BrokenConversationsLeaveNoTrace) {
  svc_test::server_options options;
  options.pool_threads = 4;
  options.pers_threads = 64;
  running_server server(options);
  const int port = server.port();
  ASSERT_TRUE(at_rest(server));
  const int descriptors = svc_test::open_descriptors();
  const long long svc_memory = the_server().svc_memory.load();

  // Client processes killed at random points of their conversations.
  std::mt19937 random(19);
  std::vector<pid_t> killed;
  for (int i = 0; i < kKilledClients; ++i) {
    const pid_t pid = start_client(i % 2 == 0 ? "burst" : "persistent", port);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
    kill(pid, SIGKILL);
    killed.push_back(pid);
  }
  for (const pid_t pid : killed) waitpid(pid, nullptr, 0);

  // Half blocks, then a close or a reset.
  std::vector<burst_test::address_record> records = burst_test::universe_records();
  records.resize(4);
  const std::string block = burst_test::block_of(burst_test::body_of(records), 4);
  for (int i = 0; i < kHalfBlocks; ++i) {
    burst_test::burst_client client(port);
    ASSERT_EQ(client.open(), "<burst>");
    ASSERT_EQ(client.connection().exchange(burst_test::kBurstCommand), "<burst>");
    (void)client.connection().send(block.substr(0, block.size() / 2));
    if (i % 2 == 0) client.connection().reset();
  }

  // Bytes without an end marker.
  {
    burst_test::burst_client client(port);
    ASSERT_EQ(client.open(), "<burst>");
    ASSERT_EQ(client.connection().exchange(burst_test::kBurstCommand), "<burst>");
    (void)client.connection().send(std::string(300'000, 'Z'));
    EXPECT_TRUE(client.connection().ended_by_server());
  }

  // Persistent connections dropped without "<cmd=done>".
  for (int dropped = 0; dropped < kDroppedPersistent; dropped += kDroppedAtOnce) {
    std::vector<std::unique_ptr<kept_connection>> open;
    for (int i = 0; i < kDroppedAtOnce; ++i) {
      open.push_back(std::make_unique<kept_connection>(port));
      ASSERT_EQ(open.back()->exchange("<cmd=pers>"), "<ready>");
    }
    open.clear();
    // Each close ends its connection at once, not after the idle time-out.
    ASSERT_TRUE(svc_test::eventually([&] { return at_rest(server); })) << server.request("<cmd=stat>");
  }

  EXPECT_TRUE(svc_test::eventually([&] { return at_rest(server); })) << server.request("<cmd=stat>");
  EXPECT_TRUE(svc_test::eventually([&] { return svc_test::open_descriptors() <= descriptors; }))
      << svc_test::open_descriptors() << " descriptors, " << descriptors << " before";
  EXPECT_EQ(the_server().svc_memory.load(), svc_memory);
  EXPECT_EQ(server.request("<cmd=ping>"), "<SOCKET><<FIN>>");
  EXPECT_EQ(server.stop(), 0) << server.log();
}

}  // namespace

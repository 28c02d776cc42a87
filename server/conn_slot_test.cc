// The loopback rule of the commands that only local clients may use.
#include "server/conn_slot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct PeerCase {
  const char* peer;
  bool loopback;
};

TEST(PeerIsLoopback, OnlyTheLoopbackNetwork) {
  const PeerCase cases[] = {
      {"127.0.0.1", true},      {"127.255.255.254", true}, {"127.1.2.3", true},   {"192.0.2.1", false},
      {"128.0.0.1", false},     {"10.127.0.1", false},     {"0.0.0.0", false},    {"", false},
      {"127.0.0.1x", false},    {"127.0.0", false},        {"::1", false},
  };
  for (const PeerCase& c : cases) {
    conn_slot slot;
    // The slot starts zeroed and the last byte is not written, so the longest case, 15 characters,
    // still ends in a NUL.
    std::strncpy(slot.peer, c.peer, sizeof slot.peer - 1);
    EXPECT_EQ(peer_is_loopback(slot), c.loopback) << c.peer;
  }
}

TEST(PeerIsLoopback, APeerTextWithoutItsEndIsNoLoopback) {
  conn_slot slot;
  std::memset(slot.peer, '1', sizeof slot.peer);
  // Nine characters without a NUL: the 16 bytes read 127.0.0.11111111, and the length check must
  // reject them before any parsing.
  std::memcpy(slot.peer, "127.0.0.1", 9);
  EXPECT_FALSE(peer_is_loopback(slot));
}

}  // namespace

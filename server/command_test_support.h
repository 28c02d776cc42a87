// Test helpers of the command handlers: a connection slot with its
// match_slot and a peer address, and a fixture that serves it on the
// calling thread with the test universe open as the server opens it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "matching/universe_testing.h"
#include "server/command_handler.h"
#include "server/conn_slot.h"

namespace command_test {

constexpr const char* kLoopbackPeer = "127.0.0.1";
constexpr const char* kRemotePeer = "192.0.2.1";

// A pool slot of a client at `peer`.
inline std::unique_ptr<conn_slot> client_slot(const char* peer) {
  auto slot = std::make_unique<conn_slot>();
  slot->match = std::make_unique<match_slot>();
  std::strncpy(slot->peer, peer, sizeof slot->peer - 1);
  return slot;
}

// The reply of a handler to a request.
inline std::string reply_of(command_handler handler, conn_slot& slot, std::string_view request) {
  const int length = handler(slot, request);
  EXPECT_GE(length, 0);
  EXPECT_LE(static_cast<std::size_t>(length), REPLY_BUFFER_SIZE);
  return std::string(slot.reply(), static_cast<std::size_t>(length));
}

// The test universe open as the server opens it (AMS-II, ZIP+4 and DPV),
// and a loopback client's slot.
class commands : public testing::Test {
 protected:
  std::string reply(command_handler handler, std::string_view request) { return reply_of(handler, *slot_, request); }
  std::string log() const { return engine_.log(); }

  universe_test::universe_engine engine_;
  std::unique_ptr<conn_slot> slot_ = client_slot(kLoopbackPeer);
};

}  // namespace command_test

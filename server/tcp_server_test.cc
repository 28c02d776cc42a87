// The server's sockets against real clients on the loopback interface.
#include "server/tcp_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "common/log.h"
#include "platform/net.h"
#include "platform/wake_pipe.h"
#include "server/conn_slot.h"
#include "server/svc_testing.h"
#include "tests/support/test_support.h"

namespace {

using svc_test::connect_to;
using svc_test::read_to_close;
using svc_test::send_all;

void set_buffer(int fd, int option, int bytes) { setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes); }

// A listen socket on a free loopback port, a pool slot, and the log in a
// temporary folder.
class ServerSocket : public testing::Test {
 protected:
  void SetUp() override {
    NUVLogInit(dir_.file("server.log").c_str(), "tcp_server_test", 0);
    listen_ = tcp_server("127.0.0.1", "0");
    ASSERT_GE(listen_, 0) << log();
    sockaddr_in bound{};
    ASSERT_TRUE(platform::local_address(listen_, &bound));
    port_ = ntohs(bound.sin_port);
    slot_->match = std::make_unique<match_slot>();
  }
  void TearDown() override {
    close_connection(*slot_);
    close_waiting(waiting_);
    platform::close_socket(listen_);
    for (const int fd : clients_) close(fd);
    NUVLogInit("", "", 0);
  }
  std::string log() const { return nuvtest::read_file(dir_.file("server.log")); }
  int client() {
    const int fd = connect_to(port_);
    clients_.push_back(fd);
    return fd;
  }
  // A client whose request the slot has accepted.
  int accepted_client(const std::string& request) {
    const int fd = client();
    EXPECT_TRUE(send_all(fd, request));
    EXPECT_EQ(tcp_server_accept(*slot_, listen_, -1, waiting_), static_cast<int>(request.size())) << log();
    return fd;
  }
  int send_reply(const std::string& text) {
    std::memcpy(slot_->reply(), text.data(), text.size());
    return tcp_server_send(*slot_, slot_->reply(), static_cast<int>(text.size()));
  }

  nuvtest::temp_dir dir_;
  int listen_ = -1;
  int port_ = 0;
  std::unique_ptr<conn_slot> slot_ = std::make_unique<conn_slot>();
  first_request_queue waiting_;
  std::vector<int> clients_;
};

TEST_F(ServerSocket, SecondListenerOnThePortFails) {
  EXPECT_EQ(tcp_server("127.0.0.1", std::to_string(port_).c_str()), -1);
  EXPECT_NE(log().find("*** ERROR -5 *** tcp_server() ***\nERROR: tcp_server.bind(98)\n"), std::string::npos)
      << log();
  EXPECT_STREQ(svc_message_text(), "ERROR: tcp_server.bind(98)");
}

TEST_F(ServerSocket, PortThatIsNoNumberFails) {
  EXPECT_EQ(tcp_server("127.0.0.1", "75x"), -1);
  EXPECT_NE(log().find("ERROR: tcp_server.SetAddress(port specification must be a number: 75x)"), std::string::npos)
      << log();
}

TEST_F(ServerSocket, RequestIsReadWithItsPeer) {
  const int fd = accepted_client("<<1>>JOHN\n1 MAIN ST");
  EXPECT_STREQ(slot_->request, "<<1>>JOHN\n1 MAIN ST");
  EXPECT_STREQ(slot_->peer, "127.0.0.1");
  EXPECT_EQ(send_reply("R"), 0);
  EXPECT_EQ(slot_->socket, -1);
  EXPECT_EQ(read_to_close(fd), "R<<FIN>>");
}

struct AcceptCase {
  const char* name;
  std::string request;
  bool connect;
  int result;
  const char* client_reads;  // until the server closed; null: not checked
};

const AcceptCase kAcceptCases[] = {
    {"Longest", std::string(REQUEST_MAX, 'a'), true, static_cast<int>(REQUEST_MAX), nullptr},
    {"OneOver", std::string(REQUEST_MAX + 1, 'a'), true, 0, "ERROR: request over 1024 bytes<<FIN>>"},
    {"FiveThousand", std::string(5000, 'a'), true, 0, "ERROR: request over 1024 bytes<<FIN>>"},
    {"Silent", "", true, 0, ""},
    {"NoConnection", "", false, 0, nullptr},
};

class AcceptRequest : public ServerSocket, public testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptRequest, ServesOnlyWholeRequests) {
  const AcceptCase& c = GetParam();
  const int fd = c.connect ? client() : -1;
  if (!c.request.empty()) {
    ASSERT_TRUE(send_all(fd, c.request));
  }
  EXPECT_EQ(tcp_server_accept(*slot_, listen_, -1, waiting_), c.result) << log();
  if (c.result == 0) {
    EXPECT_EQ(slot_->socket, -1);
    EXPECT_EQ(slot_->request_length, 0);
    // A silent connection waits out its own 100 ms, then is closed.
    EXPECT_EQ(tcp_server_accept(*slot_, listen_, -1, waiting_), 0);
    EXPECT_TRUE(waiting_.connections.empty());
  }
  if (c.client_reads != nullptr) {
    EXPECT_EQ(read_to_close(fd), c.client_reads);
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, AcceptRequest, testing::ValuesIn(kAcceptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Connections that send nothing do not keep the listener from a request
// that arrives after them: it is served in the same wait, and the silent
// ones are closed once their own 100 ms are over.
TEST_F(ServerSocket, SilentConnectionsDoNotHoldUpARequest) {
  constexpr int kSilent = 50;
  for (int i = 0; i < kSilent; ++i) client();
  const int fd = client();
  ASSERT_TRUE(send_all(fd, "<cmd=ping>"));
  int length = 0;
  for (int wait = 0; wait < 3 && length == 0; ++wait) length = tcp_server_accept(*slot_, listen_, -1, waiting_);
  EXPECT_EQ(length, 10) << log();
  EXPECT_EQ(std::string(slot_->request), "<cmd=ping>");
  EXPECT_EQ(waiting_.connections.size(), static_cast<std::size_t>(kSilent));
  close_connection(*slot_);
  for (int wait = 0; wait < 3 && !waiting_.connections.empty(); ++wait) {
    EXPECT_EQ(tcp_server_accept(*slot_, listen_, -1, waiting_), 0);
  }
  EXPECT_TRUE(waiting_.connections.empty());
  EXPECT_EQ(read_to_close(clients_.front()), "");
}

TEST_F(ServerSocket, WakePipeEndsTheWait) {
  platform::wake_pipe pipe;
  ASSERT_TRUE(platform::open_wake_pipe(&pipe));
  platform::signal_wake_pipe(pipe.write_fd);
  EXPECT_EQ(tcp_server_accept(*slot_, listen_, pipe.read_fd, waiting_), 0);
  close(pipe.read_fd);
  close(pipe.write_fd);
}

// A reply larger than what the socket buffers hold goes out in pieces as
// the client reads.
TEST_F(ServerSocket, SendGoesOnAfterPartialWrites) {
  const int fd = accepted_client("big");
  set_buffer(slot_->socket, SO_SNDBUF, 4096);
  std::string got;
  std::thread reader([&] { got = read_to_close(fd); });
  const int length = 256 << 10;  // many pieces through a 4 KiB send buffer, well within the deadline
  std::string reply(length + REPLY_SPARE_BYTES, 'x');
  EXPECT_EQ(tcp_server_send(*slot_, reply.data(), length), 0) << log();
  reader.join();
  EXPECT_EQ(got, std::string(length, 'x') + "<<FIN>>");
}

// A client that never reads holds no thread: the send ends at its deadline
// and the connection is closed. (The socket buffers of the loopback
// interface take a reply of 64 KiB whole, so this one is larger.)
TEST_F(ServerSocket, SendPastItsDeadlineClosesTheConnection) {
  const int fd = client();
  set_buffer(fd, SO_RCVBUF, 2048);
  ASSERT_TRUE(send_all(fd, "big"));
  ASSERT_EQ(tcp_server_accept(*slot_, listen_, -1, waiting_), 3);
  set_buffer(slot_->socket, SO_SNDBUF, 2048);
  const int length = 16 << 20;
  std::string reply(length + REPLY_SPARE_BYTES, 'x');
  EXPECT_EQ(tcp_server_send(*slot_, reply.data(), length), -1);
  EXPECT_EQ(slot_->socket, -1);
}

TEST_F(ServerSocket, ResetPeerFailsTheSend) {
  const int fd = accepted_client("<cmd=ping>");
  const linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(fd);
  clients_.clear();
  ASSERT_EQ(platform::wait_socket(slot_->socket, platform::socket_wait::readable, 10'000'000), 1);
  EXPECT_EQ(send_reply("<SOCKET>"), -1);
  EXPECT_EQ(slot_->socket, -1);
  EXPECT_NE(log().find("tcp_server_send.send("), std::string::npos) << log();
}

// Bytes the server never read do not make the close a reset that would
// destroy the reply on its way.
TEST_F(ServerSocket, UnreadClientBytesDoNotDestroyTheReply) {
  const int fd = accepted_client("<cmd=ping>");
  ASSERT_TRUE(send_all(fd, std::string(20000, 'z')));
  EXPECT_EQ(send_reply("<SOCKET>"), 0);
  EXPECT_EQ(read_to_close(fd), "<SOCKET><<FIN>>");
}

}  // namespace

/*
 * Checks the socket functions against real loopback connections inside one process. A fixture
 * opens a listener on a free port, connects a client and accepts it before each of its tests, then
 * closes the descriptors. A table of cases reuses that fixture to show that a call fails on its
 * armed operation: the fault is armed only once the fixture's own calls are done, so it hits the
 * call under test.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/fault.h"
#include "platform/wake_pipe.h"

namespace {

using platform::socket_wait;
using platform::sys_op;

// Port 0 reads the same in either byte order, so callers pass it without htons. The listener then
// gets a free port, and local_address tells which.
sockaddr_in loopback(in_port_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = port;  // network order
  return addr;
}

bool close_on_exec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// A listener with one connection: client (blocking) and its accepted end.
class ConnectedPair : public testing::Test {
 protected:
  // One thread can play both ends: the kernel finishes the handshake into the listener's queue, so
  // the blocking connect returns before anything calls accept. A failed ASSERT ends this early,
  // yet TearDown still runs, and descriptors not opened by then are still -1, which close_socket
  // ignores.
  void SetUp() override {
    listener_ = platform::tcp_listen(loopback(0), 4);
    ASSERT_GE(listener_, 0);
    ASSERT_TRUE(platform::local_address(listener_, &bound_));
    client_ = platform::tcp_socket();
    ASSERT_GE(client_, 0);
    ASSERT_EQ(platform::connect_socket(client_, bound_), 0);
    server_ = platform::accept_connection(listener_);
    ASSERT_GE(server_, 0);
  }
  void TearDown() override {
    platform::close_socket(server_);
    platform::close_socket(client_);
    platform::close_socket(listener_);
  }
  int listener_ = -1;
  int client_ = -1;
  int server_ = -1;
  sockaddr_in bound_{};
};

TEST_F(ConnectedPair, EveryDescriptorIsCloseOnExec) {
  EXPECT_TRUE(close_on_exec(listener_));
  EXPECT_TRUE(close_on_exec(client_));
  EXPECT_TRUE(close_on_exec(server_));
}

// The order of the steps matters: the first two waits need a server end with nothing sent to it
// yet, and the last one needs the 3 bytes already read, so that only the close can make it
// readable.
TEST_F(ConnectedPair, WaitSeesTimeOutThenData) {
  EXPECT_EQ(platform::wait_socket(server_, socket_wait::readable, 20'000), 0);
  EXPECT_EQ(platform::wait_socket(server_, socket_wait::readable, -5), 0);
  EXPECT_EQ(platform::wait_socket(client_, socket_wait::writable, 0), 1);
  ASSERT_EQ(platform::send_some(client_, "abc", 3), 3);
  EXPECT_EQ(platform::wait_socket(server_, socket_wait::readable, 1'000'000), 1);
  char buf[8];
  EXPECT_EQ(platform::recv_some(server_, buf, sizeof buf), 3);
  platform::close_socket(client_);
  // Keeps TearDown from closing the same number again, which could by then belong to another
  // descriptor.
  client_ = -1;
  // A closed peer counts as readable: the next receive reports it.
  EXPECT_EQ(platform::wait_socket(server_, socket_wait::readable, 1'000'000), 1);
  EXPECT_EQ(platform::recv_some(server_, buf, sizeof buf), 0);
}

TEST_F(ConnectedPair, WaitEndsOnTheWakePipeOrTheSocket) {
  platform::wake_pipe pipe;
  ASSERT_TRUE(platform::open_wake_pipe(&pipe));
  EXPECT_EQ(platform::wait_socket_or_wake(server_, socket_wait::readable, 0, pipe.read_fd), 0);
  platform::signal_wake_pipe(pipe.write_fd);
  EXPECT_EQ(platform::wait_socket_or_wake(server_, socket_wait::readable, 10'000'000, pipe.read_fd), 2);
  ASSERT_EQ(platform::send_some(client_, "a", 1), 1);
  // The pipe has not been drained, so both are ready here, and the socket's 1 wins over the pipe's
  // 2.
  EXPECT_EQ(platform::wait_socket_or_wake(server_, socket_wait::readable, 10'000'000, pipe.read_fd), 1);
  // Both sources must be emptied before the last look: a signal left in the pipe would give 2, the
  // unread byte 1.
  platform::drain_wake_pipe(pipe.read_fd);
  char c;
  ASSERT_EQ(platform::recv_some(server_, &c, 1), 1);
  EXPECT_EQ(platform::wait_socket_or_wake(server_, socket_wait::readable, 0, pipe.read_fd), 0);
  close(pipe.read_fd);
  close(pipe.write_fd);
}

TEST_F(ConnectedPair, ShutdownSendEndsThePeersStreamAfterTheData) {
  ASSERT_EQ(platform::send_some(server_, "abc", 3), 3);
  ASSERT_TRUE(platform::shutdown_send(server_));
  char buf[8];
  EXPECT_EQ(platform::recv_some(client_, buf, sizeof buf), 3);
  EXPECT_EQ(platform::recv_some(client_, buf, sizeof buf), 0);
}

TEST_F(ConnectedPair, AcceptGivesThePeer) {
  const int other = platform::tcp_socket();
  ASSERT_EQ(platform::connect_socket(other, bound_), 0);
  sockaddr_in peer{};
  const int accepted = platform::accept_connection(listener_, &peer);
  ASSERT_GE(accepted, 0);
  EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  platform::close_socket(accepted);
  platform::close_socket(other);
}

TEST(Wait, NegativeDescriptorIsBadDescriptor) {
  errno = 0;
  EXPECT_EQ(platform::wait_socket(-1, socket_wait::readable, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

// Listening and closing again yields a port number that was free a moment ago and has no listener
// now.
TEST(ConnectWait, ClosedPortIsRefused) {
  const int listener = platform::tcp_listen(loopback(0), 1);
  sockaddr_in closed{};
  ASSERT_TRUE(platform::local_address(listener, &closed));
  platform::close_socket(listener);
  const int fd = platform::tcp_socket();
  ASSERT_TRUE(platform::set_nonblocking(fd));
  int result = platform::connect_socket(fd, closed);
  // A refusal may come from connect itself or only after EINPROGRESS, through connect_wait. Both
  // paths end with -1 and ECONNREFUSED, so the checks below serve either.
  if (result != 0 && errno == EINPROGRESS) result = platform::connect_wait(fd, 3'000'000);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  platform::close_socket(fd);
}

TEST(Resolve, LocalhostIsLoopbackAndInvalidNameFails) {
  in_addr addr{};
  ASSERT_TRUE(platform::resolve_ipv4("localhost", &addr));
  EXPECT_EQ(ntohl(addr.s_addr), INADDR_LOOPBACK);
  in_addr untouched{};
  // A marker value that must survive the failed lookup. Names under .invalid are reserved never to
  // resolve.
  untouched.s_addr = 0x01020304;
  EXPECT_FALSE(platform::resolve_ipv4("nonexistent.invalid", &untouched));
  EXPECT_EQ(untouched.s_addr, 0x01020304u);
}

// Each call fails on the operation its header names, with the armed errno.
struct FaultCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold no blanks or
  // punctuation.
  const char* name;
  sys_op op;
  // Runs the call on a connected pair; true when it returned its failure.
  std::function<bool(int client, int server, int listener, const sockaddr_in& bound)> fails;
};

class FaultedCall : public ConnectedPair, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultedCall, FailsWithArmedError) {
  const FaultCase& c = GetParam();
  // Count 1 means the next call of the operation. EPROTO is not what these calls would give on
  // their own here, so finding it in errno shows that the injected failure, not a real one, was
  // returned.
  platform::scoped_fault fault(c.op, 1, EPROTO);
  errno = 0;
  EXPECT_TRUE(c.fails(client_, server_, listener_, bound_));
  EXPECT_EQ(errno, EPROTO);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultedCall,
    testing::Values(
        FaultCase{"Socket", sys_op::socket, [](int, int, int, const sockaddr_in&) {
                    return platform::tcp_socket() == -1;
                  }},
        FaultCase{"Listen", sys_op::socket, [](int, int, int, const sockaddr_in&) {
                    return platform::tcp_listen(loopback(0), 1) == -1;
                  }},
        FaultCase{"NonBlocking", sys_op::socket, [](int client, int, int, const sockaddr_in&) {
                    return !platform::set_nonblocking(client);
                  }},
        FaultCase{"Option", sys_op::socket, [](int client, int, int, const sockaddr_in&) {
                    return !platform::set_socket_option(client, SOL_SOCKET, SO_KEEPALIVE, 1);
                  }},
        FaultCase{"LocalAddress", sys_op::socket, [](int client, int, int, const sockaddr_in&) {
                    sockaddr_in out;
                    return !platform::local_address(client, &out);
                  }},
        FaultCase{"Connect", sys_op::connect, [](int, int, int, const sockaddr_in& bound) {
                    // Descriptor -1 would fail without a fault too, with EBADF; the errno check in
                    // the test body is what tells the two apart.
                    return platform::connect_socket(-1, bound) == -1;
                  }},
        FaultCase{"Accept", sys_op::connect, [](int, int, int listener, const sockaddr_in&) {
                    // Non-blocking, so a fault that does not fire cannot hang.
                    return platform::set_nonblocking(listener) &&
                           platform::accept_connection(listener) == -1;
                  }},
        FaultCase{"Resolve", sys_op::connect, [](int, int, int, const sockaddr_in&) {
                    in_addr out;
                    return !platform::resolve_ipv4("localhost", &out);
                  }},
        FaultCase{"Wait", sys_op::poll, [](int client, int, int, const sockaddr_in&) {
                    // A fresh connection has room to send, so without the fault this look would
                    // return 1.
                    return platform::wait_socket(client, socket_wait::writable, 0) == -1;
                  }},
        FaultCase{"ConnectWait", sys_op::poll, [](int client, int, int, const sockaddr_in&) {
                    return platform::connect_wait(client, 0) == -1;
                  }},
        FaultCase{"Send", sys_op::send, [](int client, int, int, const sockaddr_in&) {
                    return platform::send_some(client, "x", 1) == -1;
                  }},
        FaultCase{"Recv", sys_op::recv, [](int, int server, int, const sockaddr_in&) {
                    char c;
                    // The client has sent nothing, so a blocking receive would hang if the fault
                    // did not fire. set_nonblocking counts as a socket operation and leaves the
                    // armed recv fault unused.
                    return platform::set_nonblocking(server) &&
                           platform::recv_some(server, &c, 1) == -1;
                  }},
        FaultCase{"Bind", sys_op::socket, [](int client, int, int, const sockaddr_in&) {
                    return !platform::bind_socket(client, loopback(0));
                  }},
        FaultCase{"ListenStep", sys_op::socket, [](int client, int, int, const sockaddr_in&) {
                    return !platform::listen_socket(client, 1);
                  }},
        FaultCase{"ShutdownSend", sys_op::send, [](int client, int, int, const sockaddr_in&) {
                    return !platform::shutdown_send(client);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Exercises the TCP client against real loopback sockets and, where a failure is hard to provoke,
 * against faults injected into the platform layer. Most exchanges pair a client socket in the
 * test's thread with a LoopbackPeer, whose own thread accepts one connection and plays a script of
 * sends, pauses and closes. The test then checks the return value, the exact message text, often
 * the elapsed time, and that the number of open descriptors is back where it should be. A client
 * is declared after its peer, so it closes first and a script still reading from it can end.
 * Faults count calls of the whole platform layer, so they are armed only when no peer thread is
 * still making any.
 */
#include "common/tcp_client.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fault.h"
#include "platform/net.h"

namespace {

using std::chrono::milliseconds;
using steady = std::chrono::steady_clock;
using testing::AnyOf;
using testing::MatchesRegex;

// Takes the port in host order. Port 0 lets the kernel pick a free one, which port_of then reads
// back.
sockaddr_in loopback(in_port_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  return addr;
}

// Returns the port as text, the form TcpClient takes. A failed lookup gives an empty text, which
// SetAddress refuses as not a number.
std::string port_of(int fd) {
  sockaddr_in bound{};
  if (!platform::local_address(fd, &bound)) return "";
  return std::to_string(ntohs(bound.sin_port));
}

// A loopback port that nothing listens on.
std::string closed_port() {
  // Binding lets the kernel choose a free number; after the close a connect to it is refused, as
  // long as no other process takes the port.
  const int fd = platform::tcp_listen(loopback(0), 1);
  const std::string port = port_of(fd);
  platform::close_socket(fd);
  return port;
}

// The directory iterator has a descriptor of its own open while it counts, so the result is one
// too high each time. Only the difference between two calls means anything.
int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

double seconds_since(steady::time_point start) {
  return std::chrono::duration<double>(steady::now() - start).count();
}

// Closes a client socket at the end of a scope.
struct ClientSocket {
  // Takes TcpClient's result as it comes, so it holds -1 after a failed connect.
  int fd = -1;
  ~ClientSocket() { platform::close_socket(fd); }
};

// A one-connection server on 127.0.0.1, run in a thread of the test: it
// accepts one connection (with no-delay on, so each piece it sends leaves at
// once) and runs the script on it. The connection stays open until the peer
// is destroyed, unless the script closes it.
//
// The peer's socket calls go through the platform layer like the client's,
// so a test arms a fault only after wait_done(): from then on the peer makes
// no socket calls.
class LoopbackPeer {
 public:
  using Script = std::function<void(LoopbackPeer&)>;

  // receive_buffer > 0 shrinks the connection's receive buffer (bytes).
  explicit LoopbackPeer(Script script, int receive_buffer = 0) : script_(std::move(script)) {
    // Listening starts in the constructor, before the thread runs. A client may connect as soon as
    // the object exists, and the kernel queues it until run() accepts.
    listener_ = platform::tcp_listen(loopback(0), 4);
    if (receive_buffer > 0) {
      // Set on the listener because an accepted socket inherits the size, and it must be in place
      // before the handshake settles the window.
      EXPECT_TRUE(platform::set_socket_option(listener_, SOL_SOCKET, SO_RCVBUF, receive_buffer));
    }
    port_ = port_of(listener_);
    // Started last: run() uses listener_ without a lock, so it must be set by now.
    thread_ = std::thread([this] { run(); });
  }

  // Setting stop_ ends hold, pause and the wait for a client, but not a script inside a receive.
  // That one returns only when the client sends or closes, so the client has to be gone before the
  // join.
  ~LoopbackPeer() {
    {
      // Taking the lock keeps the change from falling between a waiter's check of stop_ and its
      // going to sleep, where the notification would be lost.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    // The sockets are closed only after the join, since the script may use them until then.
    thread_.join();
    platform::close_socket(conn_);
    platform::close_socket(listener_);
  }

  const std::string& port() const { return port_; }

  // Test side: waits until the script has returned.
  void wait_done() {
    // Needs a client that has connected, because without one run() keeps waiting and done_ stays
    // false. As done_ changes under the mutex, whatever the script wrote before is visible to the
    // test afterwards.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
  }

  // Script side: the helpers below.
  void hold() {
    // Keeps the connection open and silent until the peer is destroyed.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_; });
  }
  void pause(milliseconds time) {
    std::unique_lock lock(mutex_);
    // Waits on stop_ instead of sleeping, so destroying the peer cuts a pause short.
    changed_.wait_for(lock, time, [this] { return stop_; });
  }
  void send_text(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = platform::send_some(conn_, text.data(), text.size());
      // An error ends the sending without failing the test: the client may rightly have closed
      // already, and a shortfall shows in what it received.
      if (n <= 0) return;
      text.remove_prefix(static_cast<size_t>(n));
    }
  }
  // One receive of at most 1,024 bytes, as the server reads a request.
  std::string read_request() {
    // A request that arrives in pieces would be returned only in part; the four bytes of "ping" go
    // out in one send. A close or an error gives an empty text.
    char buf[1024];
    const ssize_t n = platform::recv_some(conn_, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  // Reads chunk by chunk, pausing after each, until the client closes.
  std::string read_until_closed(size_t chunk, milliseconds pause_after_each) {
    // The pauses make a slow reader, so the sender's socket fills and it has to wait for room. A
    // receive error ends the reading just like a close.
    std::string all;
    std::vector<char> buf(chunk);
    for (;;) {
      const ssize_t n = platform::recv_some(conn_, buf.data(), buf.size());
      if (n <= 0) return all;
      all.append(buf.data(), static_cast<size_t>(n));
      pause(pause_after_each);
    }
  }
  void close_connection() {
    platform::close_socket(conn_);
    // Without the reset the destructor would close the same number again, which may belong to
    // another descriptor by then.
    conn_ = -1;
  }

 private:
  void run() {
    while (!stopping()) {
      // Waits in slices of 20 ms, so that the destructor is not held up when no client ever
      // connects.
      if (platform::wait_socket(listener_, platform::socket_wait::readable, 20'000) > 0) {
        conn_ = platform::accept_connection(listener_);
        break;
      }
    }
    // A failed accept skips the script, yet done_ is still set below and wait_done returns.
    if (conn_ >= 0) {
      EXPECT_TRUE(platform::set_socket_option(conn_, IPPROTO_TCP, TCP_NODELAY, 1));
      script_(*this);
    }
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  }
  bool stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  Script script_;
  int listener_ = -1;
  // Not guarded by the mutex: the peer's thread alone uses it while running, and the destructor
  // touches it only after the join.
  int conn_ = -1;
  std::string port_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Both flags are read and written under mutex_, and each change is announced through changed_.
  bool stop_ = false;
  bool done_ = false;
  std::thread thread_;
};

// Connects to a peer; fails the test when the connection is not made.
int connect_to(const LoopbackPeer& peer) {
  char msg[kTcpMessageSize];
  const int fd = TcpClient("127.0.0.1", peer.port().c_str(), msg, sizeof msg, nullptr);
  // Not an ASSERT, which cannot be used in a function that returns a value. After a failure the
  // caller goes on with -1.
  EXPECT_GE(fd, 0) << msg;
  EXPECT_STREQ(msg, "");
  return fd;
}

// ---------------------------------------------------------------- SetAddress

struct PortCase {
  const char* name;
  const char* port;
  int ok;
  unsigned expected_port;
  const char* message;
};

class SetAddressPort : public testing::TestWithParam<PortCase> {};

TEST_P(SetAddressPort, ReadsCIntegerLiteralFrom0To65535) {
  const PortCase& c = GetParam();
  sockaddr_in addr;
  // Filled beforehand, so that a success must be seen to empty it.
  char msg[kTcpMessageSize] = "stale";
  ASSERT_EQ(SetAddress("127.0.0.1", c.port, &addr, "tcp", msg, sizeof msg), c.ok);
  EXPECT_STREQ(msg, c.message);
  // The address is checked only on success; after a failure its content is undefined.
  if (c.ok == 1) {
    EXPECT_EQ(ntohs(addr.sin_port), c.expected_port);
    EXPECT_EQ(addr.sin_family, AF_INET);
  }
}

// The prefix chooses the base: 0x1d4c is 4096 + 3328 + 64 + 12 = 7500, and 017 is 8 + 7 = 15. "08"
// starts as octal, stops at the 8 and leaves a rest, so it is not a number; "0x" likewise stops
// after its 0. Whether the text was read whole is decided before the range, so "-1" and a value
// too big for a long are out of range instead.
INSTANTIATE_TEST_SUITE_P(
    Ports, SetAddressPort,
    testing::Values(
        PortCase{"Decimal", "7500", 1, 7500, ""},
        PortCase{"Hexadecimal", "0x1d4c", 1, 7500, ""},
        PortCase{"Octal", "017", 1, 15, ""},
        PortCase{"Zero", "0", 1, 0, ""},
        PortCase{"Highest", "65535", 1, 65535, ""},
        PortCase{"LetterInside", "75a0", 0, 0, "port specification must be a number: 75a0"},
        PortCase{"TrailingBlank", "7500 ", 0, 0, "port specification must be a number: 7500 "},
        PortCase{"BadOctalDigit", "08", 0, 0, "port specification must be a number: 08"},
        PortCase{"HexPrefixOnly", "0x", 0, 0, "port specification must be a number: 0x"},
        PortCase{"Empty", "", 0, 0, "port specification must be a number: "},
        PortCase{"Null", nullptr, 0, 0, "port specification must be a number: "},
        PortCase{"AboveRange", "70000", 0, 0, "port specification out of range 0-65535: 70000"},
        PortCase{"JustAbove", "65536", 0, 0, "port specification out of range 0-65535: 65536"},
        PortCase{"Negative", "-1", 0, 0, "port specification out of range 0-65535: -1"},
        PortCase{"BeyondLong", "99999999999999999999", 0, 0,
                 "port specification out of range 0-65535: 99999999999999999999"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HostCase {
  const char* name;
  const char* host;
  int ok;
  const char* expected_address;  // dotted, when ok
  const char* message;
};

class SetAddressHost : public testing::TestWithParam<HostCase> {};

TEST_P(SetAddressHost, ReadsDottedOrResolvesName) {
  const HostCase& c = GetParam();
  sockaddr_in addr;
  char msg[kTcpMessageSize];
  ASSERT_EQ(SetAddress(c.host, "7500", &addr, "tcp", msg, sizeof msg), c.ok) << msg;
  EXPECT_STREQ(msg, c.message);
  if (c.ok == 1) {
    char dotted[INET_ADDRSTRLEN];
    EXPECT_STREQ(inet_ntop(AF_INET, &addr.sin_addr, dotted, sizeof dotted), c.expected_address);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SetAddressHost,
    testing::Values(HostCase{"NoneIsWildcard", nullptr, 1, "0.0.0.0", ""},
                    HostCase{"EmptyIsWildcard", "", 1, "0.0.0.0", ""},
                    HostCase{"Dotted", "10.1.2.3", 1, "10.1.2.3", ""},
                    HostCase{"ShortDotted", "127.1", 1, "127.0.0.1", ""},
                    HostCase{"Broadcast", "255.255.255.255", 1, "255.255.255.255", ""},
                    HostCase{"Name", "localhost", 1, "127.0.0.1", ""},
                    HostCase{"UnknownName", "nonexistent.invalid", 0, "",
                             "unknown host (nonexistent.invalid)"},
                    HostCase{"DottedWithTail", "10.1.2.3 x", 0, "", "unknown host (10.1.2.3 x)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetAddress, MessageIsCutToItsBuffer) {
  sockaddr_in addr;
  char msg[12];
  EXPECT_EQ(SetAddress("127.0.0.1", "75a0", &addr, "tcp", msg, sizeof msg), 0);
  // Twelve bytes hold eleven characters and the NUL. With a capacity of 0, as below, nothing is
  // written, so a null buffer is allowed.
  EXPECT_STREQ(msg, "port specif");
  EXPECT_EQ(SetAddress("127.0.0.1", "75a0", &addr, "tcp", nullptr, 0), 0);
}

// ------------------------------------------------------------- FormatAddress

struct FormatCase {
  const char* name;
  const char* address;
  in_port_t port;
  size_t cap;
  const char* expected;
};

class FormatAddressText : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatAddressText, WritesBytesAndPort) {
  const FormatCase& c = GetParam();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ASSERT_EQ(inet_pton(AF_INET, c.address, &addr.sin_addr), 1);
  addr.sin_port = htons(c.port);
  char out[kFormatAddressSize + 8];
  // The capacity comes from the case, not from the array, so a cut can be tested in a larger
  // buffer.
  EXPECT_EQ(FormatAddress(out, c.cap, &addr), out);
  EXPECT_STREQ(out, c.expected);
}

// The longest text has 23 characters and fills the 24 bytes of kFormatAddressSize with its NUL. A
// capacity of 8 keeps seven characters.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FormatAddressText,
    testing::Values(FormatCase{"Loopback", "127.0.0.1", 7500, kFormatAddressSize, "(127.0.0.1:7500)"},
                    FormatCase{"Longest", "255.255.255.255", 65535, kFormatAddressSize,
                               "(255.255.255.255:65535)"},
                    FormatCase{"Wildcard", "0.0.0.0", 0, kFormatAddressSize, "(0.0.0.0:0)"},
                    FormatCase{"CutToBuffer", "192.168.10.20", 7501, 8, "(192.16"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- TcpClient

TEST(TcpClient, AddressFailuresNameSetAddress) {
  char msg[kTcpMessageSize];
  const int before = open_descriptors();
  EXPECT_EQ(TcpClient("127.0.0.1", "75a0", msg, sizeof msg, nullptr), -1);
  EXPECT_STREQ(msg, "ERROR: TcpClient.SetAddress(port specification must be a number: 75a0)");
  EXPECT_EQ(TcpClient("127.0.0.1", "70000", msg, sizeof msg, nullptr), -1);
  EXPECT_STREQ(msg, "ERROR: TcpClient.SetAddress(port specification out of range 0-65535: 70000)");
  EXPECT_EQ(TcpClient("nonexistent.invalid", "7500", msg, sizeof msg, nullptr), -1);
  EXPECT_STREQ(msg, "ERROR: TcpClient.SetAddress(unknown host (nonexistent.invalid))");
  // The address is read before a socket is created, so these failures have nothing to close.
  EXPECT_EQ(open_descriptors(), before);
}

TEST(TcpClient, ClosedLocalPortFailsWithin3SecondsLeavingNothingOpen) {
  const std::string port = closed_port();
  const int before = open_descriptors();
  char msg[kTcpMessageSize];
  const auto start = steady::now();
  EXPECT_EQ(TcpClient("127.0.0.1", port.c_str(), msg, sizeof msg, nullptr), -1);
  EXPECT_LT(seconds_since(start), 3.0);
  // The refusal may come straight from the connect call or only from the wait after it, and each
  // way has its own text. 111 is ECONNREFUSED on Linux.
  EXPECT_THAT(msg, AnyOf("ERROR: TcpClient.connect ((127.0.0.1:" + port + ")) unavailable",
                         std::string("connect function failed with detailed code: 111\n")));
  EXPECT_EQ(open_descriptors(), before);
}

TEST(TcpClient, ThousandFailedConnectsLeakNoDescriptor) {
  const std::string port = closed_port();
  const int before = open_descriptors();
  char msg[kTcpMessageSize];
  // A descriptor left behind by each failure would add up to a thousand in the count below.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(TcpClient("127.0.0.1", port.c_str(), msg, sizeof msg, nullptr), -1) << i;
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST(TcpClient, ServerWithFullQueueTimesOutAfter3Seconds) {
  // A listener that never accepts, with room for one waiting connection:
  // the kernel drops the handshake of the next one.
  const int listener = platform::tcp_listen(loopback(0), 0);
  ASSERT_GE(listener, 0);
  const std::string port = port_of(listener);
  char msg[kTcpMessageSize];
  // Takes the one place in the queue. The kernel completes this connection without an accept, and
  // it must stay open while the second attempt runs.
  ClientSocket queued{TcpClient("127.0.0.1", port.c_str(), msg, sizeof msg, nullptr)};
  ASSERT_GE(queued.fd, 0) << msg;
  // Counted after the queued client was opened, so its descriptor is part of the baseline.
  const int before = open_descriptors();
  const auto start = steady::now();
  EXPECT_EQ(TcpClient("127.0.0.1", port.c_str(), msg, sizeof msg, nullptr), -1);
  // The wait is 3 seconds; the bound leaves a tenth for the precision of the timers.
  EXPECT_GE(seconds_since(start), 2.9);
  // The number at the end is the errno of the connect call, EINPROGRESS, and not ETIMEDOUT: a wait
  // that runs out reports no error of its own.
  EXPECT_THAT(msg, MatchesRegex("ERROR: TcpClient.connect\\(Timed-Out\\), hname=127.0.0.1, port=" +
                                port + ", clientfd=[0-9]+, error=" + std::to_string(EINPROGRESS)));
  EXPECT_EQ(open_descriptors(), before);
  platform::close_socket(listener);
}

TEST(TcpClient, ConnectsEmptiesMessageAndDowngradesPersistentMode) {
  LoopbackPeer peer([](LoopbackPeer& p) { p.hold(); });
  struct ModeCase {
    const char* name;
    int mode;
    int expected_mode;
    const char* printed;
  };
  // Only the value 3 is rewritten and announced; 2 stands for the values that pass through
  // untouched.
  for (const ModeCase& c : {ModeCase{"Persistent", 3, 1, "\n\nINFO: persistent downgrade\n\n"},
                            ModeCase{"InOut", 2, 2, ""}}) {
    SCOPED_TRACE(c.name);
    char msg[kTcpMessageSize] = "stale";
    int mode = c.mode;
    testing::internal::CaptureStdout();
    // The peer accepts only the first of the two connections. The second completes in the
    // listener's queue, which is enough because no data is exchanged.
    ClientSocket client{TcpClient("localhost", peer.port().c_str(), msg, sizeof msg, &mode)};
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_GE(client.fd, 0);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(mode, c.expected_mode);
  }
}

// ------------------------------------------------------ request and reply

struct PiecesCase {
  const char* name;
  std::string wire;           // what the server sends
  std::vector<size_t> sizes;  // piece sizes; the last one repeats
  std::string reply;          // what TcpClientRecv returns
};

class ReplyInPieces : public testing::TestWithParam<PiecesCase> {};

TEST_P(ReplyInPieces, IsReadWholeUpToTheMarker) {
  const PiecesCase& c = GetParam();
  // Declared before the peer, whose script writes to it by reference: the peer is then destroyed,
  // and its thread joined, first.
  std::string request;
  LoopbackPeer peer([&](LoopbackPeer& p) {
    request = p.read_request();
    std::string_view rest = c.wire;
    for (size_t i = 0; !rest.empty(); ++i) {
      // The index stops at the last size, so {1} sends every byte alone and {3, 9} sends 3 bytes,
      // then 9.
      const size_t n = std::min(rest.size(), c.sizes[std::min(i, c.sizes.size() - 1)]);
      p.send_text(rest.substr(0, n));
      rest.remove_prefix(n);
      // Gives each piece time to arrive by itself. Should two be merged on the way, the expected
      // reply is still the same.
      p.pause(milliseconds(2));
    }
  });
  ClientSocket client{connect_to(peer)};
  char msg[kTcpMessageSize];
  ASSERT_EQ(TcpClientSend(client.fd, 500'000, 0, "ping", msg, sizeof msg), 4) << msg;
  char buf[256];
  // Filled with a letter, so a missing NUL after the reply would show as a tail of z.
  std::memset(buf, 'z', sizeof buf);
  ASSERT_EQ(TcpClientRecv(client.fd, 0, 5, buf, sizeof buf), 0) << buf;
  EXPECT_EQ(std::string(buf), c.reply);
  // The request may be read only after this, when the script has finished writing it.
  peer.wait_done();
  EXPECT_EQ(request, "ping");
}

// The marker is sought at the end of everything received so far, not within one piece: "abcde<<F"
// does not match, and with "IN>>" the last 7 of 12 bytes do. The first piece of EmptyReply has 3
// bytes, fewer than the marker, and is not compared at all. "<<FIN>b" differs from the marker in
// its last byte, so reading goes on.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ReplyInPieces,
    testing::Values(PiecesCase{"ThreeThenNine", "abcde<<FIN>>", {3, 9}, "abcde"},
                    PiecesCase{"ByteByByte", "HELLO WORLD<<FIN>>", {1}, "HELLO WORLD"},
                    PiecesCase{"MarkerSplitAcrossPieces", "abcde<<FIN>>", {8, 4}, "abcde"},
                    PiecesCase{"MarkerAloneInLastPiece", "abcde<<FIN>>", {5, 7}, "abcde"},
                    PiecesCase{"OnePiece", "abcde<<FIN>>", {12}, "abcde"},
                    PiecesCase{"EmptyReply", "<<FIN>>", {3, 4}, ""},
                    PiecesCase{"MarkerLookalikeInside", "a<<FIN>b<<FIN>>", {1}, "a<<FIN>b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpClientRecv, ReplyFillingTheBufferExactlyIsRead) {
  const std::string reply(56, 'r');  // 56 + 7 marker bytes + NUL = 64
  LoopbackPeer peer([&](LoopbackPeer& p) { p.send_text(reply + kReplyTerminator); });
  ClientSocket client{connect_to(peer)};
  char buf[64];
  // All 63 usable bytes are taken when the marker is seen. It is looked for right after each
  // receive, before the check for a full buffer, so this succeeds.
  ASSERT_EQ(TcpClientRecv(client.fd, 0, 5, buf, sizeof buf), 0) << buf;
  EXPECT_EQ(std::string(buf), reply);
}

TEST(TcpClientRecv, FullBufferWithoutMarkerFailsAtOnce) {
  LoopbackPeer peer([](LoopbackPeer& p) {
    p.send_text(std::string(300, 'x'));
    // Holding the connection open rules out the peer's close as the reason for the failure.
    p.hold();
  });
  ClientSocket client{connect_to(peer)};
  char buf[128];
  const auto start = steady::now();
  EXPECT_EQ(TcpClientRecv(client.fd, 0, 5, buf, sizeof buf), -1);
  EXPECT_LT(seconds_since(start), 5.0);  // no wait of 5 seconds ran out
  // 127 is the buffer of 128 less the NUL, and retries=0 shows that no wait came back empty.
  EXPECT_STREQ(buf,
               "ERROR: TcpClientRecv.recv(failed packet length rcvd=127 retries=0 seconds=5 "
               "useconds=0)");
}

struct SilenceCase {
  const char* name;
  std::vector<std::string> pieces;  // sent with a pause of 300 ms between
  const char* expected;
};

class SilentServer : public testing::TestWithParam<SilenceCase> {};

// Waits of 200 ms: the pause between pieces lets one wait run out, which
// counts in the total of retries but not in the run of three.
TEST_P(SilentServer, FailsAfterThreeEmptyWaitsInARow) {
  const SilenceCase& c = GetParam();
  LoopbackPeer peer([&](LoopbackPeer& p) {
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (i > 0) p.pause(milliseconds(300));
      p.send_text(c.pieces[i]);
    }
    p.hold();
  });
  ClientSocket client{connect_to(peer)};
  char buf[256];
  const auto start = steady::now();
  EXPECT_EQ(TcpClientRecv(client.fd, 200'000, 0, buf, sizeof buf), -1);
  // Three waits of 200 ms have to run out before the call gives up.
  EXPECT_GE(seconds_since(start), 0.6);
  EXPECT_STREQ(buf, c.expected);
}

// In DataResetsTheRun the "a" arrives at once and the wait to 200 ms is empty, one retry. The "b"
// at about 300 ms sets the run back to zero, and three more empty waits end the call: retries=4
// with rcvd=2.
INSTANTIATE_TEST_SUITE_P(
    Silence, SilentServer,
    testing::Values(
        SilenceCase{"NeverAnswers",
                    {},
                    "ERROR: TcpClientRecv.recv(failed packet length rcvd=0 retries=3 seconds=0 "
                    "useconds=200000)"},
        SilenceCase{"StopsBeforeMarker",
                    {"abc"},
                    "ERROR: TcpClientRecv.recv(failed packet length rcvd=3 retries=3 seconds=0 "
                    "useconds=200000)"},
        SilenceCase{"DataResetsTheRun",
                    {"a", "b"},
                    "ERROR: TcpClientRecv.recv(failed packet length rcvd=2 retries=4 seconds=0 "
                    "useconds=200000)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpClientRecv, PeerClosingMidReplyFailsWithoutWaiting) {
  LoopbackPeer peer([](LoopbackPeer& p) {
    p.send_text("abc");
    p.close_connection();
  });
  ClientSocket client{connect_to(peer)};
  char buf[256];
  const auto start = steady::now();
  EXPECT_EQ(TcpClientRecv(client.fd, 0, 2, buf, sizeof buf), -1);
  EXPECT_LT(seconds_since(start), 2.0);  // closed reads return at once
  // Each read from the closed connection counts as an empty wait, so retries reaches 3 although
  // hardly any time has passed.
  EXPECT_STREQ(buf,
               "ERROR: TcpClientRecv.recv(failed packet length rcvd=3 retries=3 seconds=2 "
               "useconds=0)");
}

TEST(TcpClientRecv, BufferBelowMinimumIsRefused) {
  char buf[kTcpRecvMinSize - 1];
  // The size is checked before the descriptor is used, so -1 serves here. Seven bytes take
  // "ERROR:" and its NUL.
  EXPECT_EQ(TcpClientRecv(-1, 0, 0, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "ERROR:");
  EXPECT_EQ(TcpClientRecv(-1, 0, 0, nullptr, 0), -1);
}

TEST(TcpClientRecvOnce, ReadsAtMostSizeMinusOneAndReportsTimeOut) {
  LoopbackPeer peer([](LoopbackPeer& p) { p.send_text("0123456789"); });
  ClientSocket client{connect_to(peer)};
  char buf[5];
  // Five bytes leave room for four and the NUL, so the ten bytes sent come out as 4, 4 and 2; what
  // does not fit stays in the socket for the next call.
  EXPECT_EQ(TcpClientRecvOnce(client.fd, 0, 5, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "0123");
  EXPECT_EQ(TcpClientRecvOnce(client.fd, 0, 5, buf, sizeof buf), 4);
  EXPECT_EQ(TcpClientRecvOnce(client.fd, 0, 5, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "89");
  // The script has ended but the connection is still open, so this is a real time-out and not a
  // close.
  EXPECT_EQ(TcpClientRecvOnce(client.fd, 50'000, 0, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  // Cleared first, so that EINVAL is known to come from the call below.
  errno = 0;
  EXPECT_EQ(TcpClientRecvOnce(client.fd, 0, 5, buf, 1), -1);
  EXPECT_EQ(errno, EINVAL);
}

// ------------------------------------------------------------ TcpClientSend

TEST(TcpClientSend, LargeTextReachesSlowReaderWhole) {
  std::string text(6 << 20, '\0');
  // The running alphabet makes a lost, repeated or swapped piece visible. It holds no NUL, at
  // which TcpClientSend would end the text.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
  std::string got;
  // Reading 32 KiB at a time from a receive buffer set to 64 KiB makes the sender wait for room
  // again and again.
  LoopbackPeer peer([&](LoopbackPeer& p) { got = p.read_until_closed(32 << 10, milliseconds(1)); },
                    64 << 10);
  {
    // The scope closes the client before wait_done; the script reads until that close and would
    // otherwise never return.
    ClientSocket client{connect_to(peer)};
    char msg[kTcpMessageSize];
    EXPECT_EQ(TcpClientSend(client.fd, 0, 5, text.c_str(), msg, sizeof msg),
              static_cast<int>(text.size()))
        << msg;
    EXPECT_STREQ(msg, "");
  }
  peer.wait_done();
  EXPECT_EQ(got.size(), text.size());
  // Compared as a bool, since EXPECT_EQ would print both 6 MiB texts on a failure.
  EXPECT_TRUE(got == text);
}

TEST(TcpClientSend, ReaderThatStopsGivesPartialThenNotWritable) {
  LoopbackPeer peer([](LoopbackPeer& p) { p.hold(); }, 4096);
  ClientSocket client{connect_to(peer)};
  // 32 MiB, 33554432 bytes, is more than the buffers of both ends take. Some bytes go out, then a
  // wait of 200 ms ends without room, which is "partial".
  const std::string text(32 << 20, 'p');
  char msg[kTcpMessageSize];
  EXPECT_EQ(TcpClientSend(client.fd, 200'000, 0, text.c_str(), msg, sizeof msg), -1);
  EXPECT_THAT(msg, MatchesRegex("ERROR: TcpClientSend.partial\\([1-9][0-9]* vs.33554432\\)"));
  // The buffers are still full, so this call times out before its first byte and reports "not
  // writable" instead.
  EXPECT_EQ(TcpClientSend(client.fd, 200'000, 0, "more", msg, sizeof msg), -1);
  EXPECT_STREQ(msg,
               "ERROR: TcpClientSend.select(address server socket not writable seconds=0 "
               "useconds=200000)");
}

// Counts SIGPIPE instead of dying of it, for the life of a scope.
class SigpipeCounter {
 public:
  SigpipeCounter() {
    // The count is static because a signal handler is a plain function without an object. It
    // starts again with each counter, so only one may exist at a time.
    count_ = 0;
    struct sigaction counting {};
    counting.sa_handler = [](int) { count_.fetch_add(1); };
    // The former handling is kept in old_ and put back by the destructor.
    sigaction(SIGPIPE, &counting, &old_);
  }
  ~SigpipeCounter() { sigaction(SIGPIPE, &old_, nullptr); }
  int count() const { return count_; }

 private:
  static inline std::atomic<int> count_{0};  // lock-free, so safe in a handler
  struct sigaction old_ {};
};

TEST(TcpClientSend, PeerThatHasClosedGivesSendErrorAndNoSignal) {
  LoopbackPeer peer([](LoopbackPeer& p) { p.close_connection(); });
  ClientSocket client{connect_to(peer)};
  // The peer has closed by now, so every send goes to a closed connection.
  peer.wait_done();
  SigpipeCounter sigpipe;
  const std::string text(1 << 20, 's');
  char msg[kTcpMessageSize];
  int result = 0;
  // The first piece may still be taken before the peer's reset arrives.
  for (int i = 0; i < 5 && result >= 0; ++i) {
    result = TcpClientSend(client.fd, 0, 2, text.c_str(), msg, sizeof msg);
  }
  EXPECT_EQ(result, -1);
  // Which of the two errors appears depends on whether the reset has already been reported on this
  // socket.
  EXPECT_THAT(msg, AnyOf("ERROR: TcpClientSend.send(" + std::to_string(EPIPE) + ")",
                         "ERROR: TcpClientSend.send(" + std::to_string(ECONNRESET) + ")"));
  EXPECT_EQ(sigpipe.count(), 0);
}

TEST(TcpClientSend, EmptyTextSendsNothing) {
  LoopbackPeer peer([](LoopbackPeer& p) { p.hold(); });
  ClientSocket client{connect_to(peer)};
  char msg[kTcpMessageSize] = "stale";
  // With no bytes to send the loop is never entered, so there is no wait for room either.
  EXPECT_EQ(TcpClientSend(client.fd, 0, 1, "", msg, sizeof msg), 0);
  EXPECT_STREQ(msg, "");
}

TEST(TcpClientSend, ClosedDescriptorIsAWaitError) {
  char msg[kTcpMessageSize];
  // Each piece begins with the wait for room, so a bad descriptor shows up there and not in the
  // send.
  EXPECT_EQ(TcpClientSend(-1, 0, 1, "x", msg, sizeof msg), -1);
  EXPECT_EQ(msg, "ERROR: TcpClientSend.select(" + std::to_string(EBADF) + ")");
}

// ------------------------------------------------------------ injected faults

struct ConnectFaultCase {
  const char* name;
  platform::sys_op op;
  // Which call of op fails, counted from 1 once the fault is armed.
  int nth;
  int error;
  bool in_progress;  // the connect reports "under way", so the wait runs
  const char* host;
  const char* expected;  // PORT stands for the listener's port
};

class ConnectFault : public testing::TestWithParam<ConnectFaultCase> {};

TEST_P(ConnectFault, EndsInItsTextWithNoDescriptorOpen) {
  const ConnectFaultCase& c = GetParam();
  // A bare listener: the kernel completes connections without a thread of
  // ours making socket calls while the fault is armed.
  const int listener = platform::tcp_listen(loopback(0), 4);
  ASSERT_GE(listener, 0);
  const std::string port = port_of(listener);
  std::string expected = c.expected;
  if (const size_t at = expected.find("PORT"); at != std::string::npos) expected.replace(at, 4, port);
  const int before = open_descriptors();
  char msg[kTcpMessageSize];
  {
    // Makes the first connect report EINPROGRESS, which sends the client into the wait where the
    // case's own fault strikes. Other cases pass 0 and rely on their own fault alone. The scope
    // disarms both before descriptors are counted.
    platform::scoped_fault connect_under_way(platform::sys_op::connect, c.in_progress ? 1 : 0,
                                             EINPROGRESS);
    platform::scoped_fault fault(c.op, c.nth, c.error);
    EXPECT_EQ(TcpClient(c.host, port.c_str(), msg, sizeof msg, nullptr), -1);
  }
  EXPECT_EQ(msg, expected);
  EXPECT_EQ(open_descriptors(), before);
  platform::close_socket(listener);
}

// The second socket operation is the switch to non-blocking, after the creation. The same connect
// fault meets the name lookup for "localhost", but the client's own connect for a dotted address,
// which needs no lookup. The numbers in the texts are Linux errno values: 24 is EMFILE, 101
// ENETUNREACH and 5 EIO.
INSTANTIATE_TEST_SUITE_P(
    Faults, ConnectFault,
    testing::Values(
        ConnectFaultCase{"SocketCreation", platform::sys_op::socket, 1, EMFILE, false, "127.0.0.1",
                         "ERROR: TcpClient.socket(24)"},
        ConnectFaultCase{"NonBlocking", platform::sys_op::socket, 2, EIO, false, "127.0.0.1",
                         "ERROR: TcpClient.connect.ioctlsocket(clientfd,FIONBIO,&mode)"},
        ConnectFaultCase{"Connect", platform::sys_op::connect, 1, ENETUNREACH, false, "127.0.0.1",
                         "connect function failed with detailed code: 101\n"},
        ConnectFaultCase{"NameResolution", platform::sys_op::connect, 1, EIO, false, "localhost",
                         "ERROR: TcpClient.SetAddress(unknown host (localhost))"},
        ConnectFaultCase{"WaitRefused", platform::sys_op::poll, 1, ECONNREFUSED, true, "127.0.0.1",
                         "ERROR: TcpClient.connect ((127.0.0.1:PORT)) unavailable"},
        ConnectFaultCase{"WaitTimedOut", platform::sys_op::poll, 1, ETIMEDOUT, true, "127.0.0.1",
                         "ERROR: TcpClient.connect ((127.0.0.1:PORT)) timed-out"},
        ConnectFaultCase{"WaitOtherError", platform::sys_op::poll, 1, EIO, true, "127.0.0.1",
                         "ERROR: TcpClient.connect(5)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The call under test; the connection is already made when its fault is armed.
enum class exchange_step { send, recv };

struct ExchangeFaultCase {
  const char* name;
  platform::sys_op op;
  int error;
  exchange_step step;
  const char* expected;
};

class ExchangeFault : public testing::TestWithParam<ExchangeFaultCase> {};

TEST_P(ExchangeFault, EndsInItsTextWithNoDescriptorOpen) {
  const ExchangeFaultCase& c = GetParam();
  // The reply is sent without waiting for a request, so the receive cases find data without
  // sending first.
  LoopbackPeer peer([](LoopbackPeer& p) { p.send_text("reply<<FIN>>"); });
  // Taken with the peer's listener already open but before its connection is accepted.
  const int before = open_descriptors();
  char buf[kTcpMessageSize];
  {
    ClientSocket client{connect_to(peer)};
    peer.wait_done();  // the peer makes no more socket calls
    // Armed after the connect, so the first poll it counts is the wait inside the send or receive.
    platform::scoped_fault fault(c.op, 1, c.error);
    if (c.step == exchange_step::send) {
      EXPECT_EQ(TcpClientSend(client.fd, 0, 1, "request", buf, sizeof buf), -1);
    } else {
      EXPECT_EQ(TcpClientRecv(client.fd, 0, 1, buf, sizeof buf), -1);
    }
  }
  EXPECT_STREQ(buf, c.expected);
  // The peer's accepted connection is the one descriptor that stays.
  EXPECT_EQ(open_descriptors(), before + 1);
}

// The same poll error names select when sending but recv when receiving, because TcpClientRecv has
// one text for a failed wait and a failed read.
INSTANTIATE_TEST_SUITE_P(
    Faults, ExchangeFault,
    testing::Values(ExchangeFaultCase{"SendWait", platform::sys_op::poll, EIO, exchange_step::send,
                                      "ERROR: TcpClientSend.select(5)"},
                    ExchangeFaultCase{"Send", platform::sys_op::send, EPIPE, exchange_step::send,
                                      "ERROR: TcpClientSend.send(32)"},
                    ExchangeFaultCase{"RecvWait", platform::sys_op::poll, EIO, exchange_step::recv,
                                      "ERROR: TcpClientRecv.recv(5)"},
                    ExchangeFaultCase{"Recv", platform::sys_op::recv, ECONNRESET,
                                      exchange_step::recv, "ERROR: TcpClientRecv.recv(104)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

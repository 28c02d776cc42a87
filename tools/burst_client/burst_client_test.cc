// The client's side of each exchange state against a scripted server on
// loopback: the faults a real server does not make on purpose (wrong
// acknowledgements, damaged results) are played by the script.
#include "tools/burst_client/burst_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "tools/burst_client/burst_transport.h"

namespace {

constexpr int kOrderId = 77;
constexpr std::string_view kClientText = "10.0.0.9";
constexpr std::string_view kCommand = "<cmd=brst 77-10.0.0.9>";
// Two lines, each with three tabs, to go with the header count of 2 that the exchange test sends.
// The second line shows that empty fields keep their tabs.
constexpr std::string_view kResultLines = "1ps A\t\t1 MAIN ST\tX IL 60000\n0nz B\t\t\tY\n";

// A server on 127.0.0.1 that runs a script over the connections it accepts,
// in a thread of its own. Every read gives up after 20 seconds so that a
// client that stops talking fails the test instead of hanging it.
class ScriptedServer {
 public:
  using Script = std::function<void(ScriptedServer&)>;

  // The port in addr stays 0, so the system picks a free one and local_address reads it back. The
  // thread starts last because the script uses listener_, which must be set by then.
  explicit ScriptedServer(Script script) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listener_ = platform::tcp_listen(addr, 4);
    sockaddr_in bound{};
    EXPECT_TRUE(platform::local_address(listener_, &bound));
    port_ = std::to_string(ntohs(bound.sin_port));
    thread_ = std::thread([this, script = std::move(script)] {
      script(*this);
      // Closing here lets a client that is still reading see the end of the connection once the
      // script has run out.
      platform::close_socket(conn_);
    });
  }
  ~ScriptedServer() {
    // The join comes before the listener is closed because the script may still be accepting on
    // it.
    thread_.join();
    platform::close_socket(listener_);
  }
  const std::string& port() const { return port_; }

  void accept() {
    // A script may accept more than once, as version_then_granted does; the connection before is
    // dropped here, and conn_ then stands for the new one alone.
    platform::close_socket(conn_);
    conn_ = platform::accept_connection(listener_);
    const timeval limit{20, 0};
    setsockopt(conn_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  // Returns fewer than n bytes when the client closes or the read times out, so a comparison in
  // expect() fails and shows what did arrive.
  std::string read_n(std::size_t n) {
    std::string data;
    char piece[4096];
    while (data.size() < n) {
      // Asking for no more than is still missing leaves the bytes of the client's next message in
      // the socket for the next step.
      const ssize_t got = platform::recv_some(conn_, piece, std::min(sizeof piece, n - data.size()));
      if (got <= 0) break;
      data.append(piece, static_cast<std::size_t>(got));
    }
    return data;
  }
  void expect(std::string_view text) { EXPECT_EQ(read_n(text.size()), text); }
  // A whole block: up to its end marker.
  std::string read_block() {
    std::string data;
    char piece[4096];
    // The test is made on all the data so far, so a marker split over two reads is still found.
    // The reads are not cut at the marker: this relies on the client sending nothing after a block
    // until it is answered.
    while (!data.ends_with(kBurstEndMarker)) {
      const ssize_t got = platform::recv_some(conn_, piece, sizeof piece);
      if (got <= 0) break;
      data.append(piece, static_cast<std::size_t>(got));
    }
    return data;
  }
  // Adds the terminator itself, so scripts pass the bare message. A send may take only part of the
  // data, and the loop goes on with the rest.
  void send(std::string_view message) {
    std::string framed(message);
    framed += kReplyTerminator;
    std::string_view rest = framed;
    while (!rest.empty()) {
      const ssize_t n = platform::send_some(conn_, rest.data(), rest.size());
      if (n <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Waits until the client has closed its side.
  void expect_closed() {
    char piece[64];
    while (platform::recv_some(conn_, piece, sizeof piece) > 0) {
    }
  }

  // The usual steps.
  void grant() {
    accept();
    expect(kCommand);
    send("<burst>");
  }
  // The client sends the same command before a block as it did to open the connection, so a script
  // with a block calls grant() and then this, and answers the command twice.
  void start_block() {
    expect(kCommand);
    send("<burst>");
  }
  // Receives the block and accepts it.
  void take_block() {
    const std::string block = read_block();
    // The acknowledgement is the number of bytes received in decimal, end marker included. The
    // client confirms a matching length with "<cmd=good>".
    send(std::to_string(block.size()));
    expect("<cmd=good>");
  }
  // Sends a result and reads the client's answer: its length, or "00000".
  std::string offer_result(std::string_view packed, bool expect_damaged) {
    send(packed);
    // The client's answer has no terminator, so its length must be known beforehand: a sound
    // result of 120 bytes is answered with "120", three bytes, and a damaged one with the five
    // bytes "00000".
    const std::string answer = read_n(expect_damaged ? 5 : std::to_string(packed.size()).size());
    EXPECT_EQ(answer, expect_damaged ? "00000" : std::to_string(packed.size()));
    return answer;
  }
  void finish() {
    expect("<cmd=done>");
    send("<done>");
    expect_closed();
  }

 private:
  int listener_ = -1;
  int conn_ = -1;
  std::string port_;
  std::thread thread_;
};

// The buffer is as large as a block area and is then cut to the packed length. A result of zero or
// less from burst_pack gives an empty string.
std::string packed(std::string_view lines) {
  std::string out(kBurstAreaSize, '\0');
  const long n = burst_pack(lines, out.data(), out.size());
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::string with_flipped_byte(std::string text) {
  // Flipping one bit always changes the byte and keeps the length, so the damage can be found only
  // from the content. The text needs at least three bytes.
  text[2] = static_cast<char>(text[2] ^ 0x40);
  return text;
}

// One script with the outcome it must lead to. error_step is the state the client reports, empty
// on success. resends counts repeats in both directions: blocks sent again and results received
// again.
struct ExchangeCase {
  const char* name;
  ScriptedServer::Script script;
  bool ok;
  std::string_view error_step;
  int resends;
};

const ExchangeCase kExchangeCases[] = {
    {"accepted_first_time",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.take_block();
       s.offer_result(packed(kResultLines), false);
       s.send("<cmd=good>");
       s.finish();
     },
     true, "", 0},
    {"refused_then_accepted",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.read_block();
       s.send("ERROR: ex-key failure");
       // After a refusal the client asks to send again and repeats the block only once
       // "<cmd=cont>" has come. The command is not sent anew, so the script goes straight to
       // take_block().
       s.expect("<cmd=send>");
       s.send("<cmd=cont>");
       s.take_block();
       s.offer_result(packed(kResultLines), false);
       s.send("<cmd=good>");
       s.finish();
     },
     true, "", 1},
    {"wrong_length_three_times",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       for (int send = 1; send <= 3; ++send) {
         const std::string block = s.read_block();
         // One less than the true length, so a block of 300 bytes is acknowledged as 299. The
         // first two wrong answers each lead to another send, the third to "<cmd=diss>", which
         // makes two resends.
         s.send(std::to_string(block.size() - 1));
         if (send < 3) {
           s.expect("<cmd=send>");
           s.send("<cmd=cont>");
         }
       }
       s.expect("<cmd=diss>");
       s.expect_closed();
     },
     false, "Q3S(b) -- TOO MANY RETRIES - GIVING UP", 2},
    {"cont_missing",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.read_block();
       s.send("ERROR: bad header format");
       s.expect("<cmd=send>");
       // Anything but "<cmd=cont>" ends the exchange here. The block was never sent a second time,
       // so resends stays 0.
       s.send("<cmd=diss>");
       s.expect_closed();
     },
     false, "Q4R(b)", 0},
    {"damaged_digest_sent_again",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.take_block();
       s.offer_result(with_flipped_byte(packed(kResultLines)), true);
       // The roles are now turned round: the server asks to send again and the client agrees with
       // "<cmd=cont>".
       s.send("<cmd=send>");
       s.expect("<cmd=cont>");
       s.offer_result(packed(kResultLines), false);
       s.send("<cmd=good>");
       s.finish();
     },
     true, "", 1},
    // A server that keeps sending damaged results: three receptions more
    // are taken, the fourth "<cmd=send>" is refused and the block given up.
    {"damaged_result_three_times_more",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.take_block();
       for (int receive = 1; receive <= 4; ++receive) {
         s.offer_result(with_flipped_byte(packed(kResultLines)), true);
         s.send("<cmd=send>");
         if (receive < 4) s.expect("<cmd=cont>");
       }
       s.expect("<cmd=diss>");
       s.expect_closed();
     },
     false, "R4S -- TOO MANY RETRIES - GIVING UP", 3},
    {"result_shorter_than_digest",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.take_block();
       // Five bytes cannot hold the 20-byte digest, so the client has to refuse the result on its
       // length alone.
       s.offer_result("short", true);
       s.send("<cmd=diss>");
       s.expect_closed();
     },
     false, "R3R(b)", 0},
    {"result_with_a_line_missing",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.take_block();
       // This result is packed correctly and undamaged, but has one line where the header
       // announced two records; it is refused like a damaged one.
       s.offer_result(packed("1ps A\t\t1 MAIN ST\tX IL 60000\n"), true);
       s.send("<cmd=diss>");
       s.expect_closed();
     },
     false, "R3R(b)", 0},
    {"good_after_damaged_is_not_taken",
     [](ScriptedServer& s) {
       s.grant();
       s.start_block();
       s.take_block();
       s.offer_result(with_flipped_byte(packed(kResultLines)), true);
       // The client has just answered "00000", so an approval contradicts it. It must close and
       // not hand out the lines.
       s.send("<cmd=good>");
       s.expect_closed();
     },
     false, "R3R(c)", 0},
    {"not_ready_for_block",
     [](ScriptedServer& s) {
       s.grant();
       s.expect(kCommand);
       s.send("<done>");
       s.expect_closed();
     },
     false, "B2R(d)", 0},
};

class BurstExchange : public testing::TestWithParam<ExchangeCase> {};

// Runs the client's side on the test's thread while the script plays the server on its own. The
// body must hold as many records as header.count says, and the client text must be the one given
// to open().
TEST_P(BurstExchange, EndsInItsState) {
  const ExchangeCase& c = GetParam();
  ScriptedServer server(c.script);
  burst_connection connection;
  std::string error;
  ASSERT_TRUE(connection.open("127.0.0.1", server.port(), kOrderId, kClientText, &error)) << error;
  std::string body;
  const std::vector<std::string_view> lines = {"1 MAIN ST", "X IL 60000"};
  append_burst_record(body, "A", "", lines);
  append_burst_record(body, "B", "", lines);
  burst_header header;
  header.index = 0;
  header.count = 2;
  header.service = 1;
  std::memcpy(header.client, kClientText.data(), kClientText.size());
  const burst_block_result result = connection.run_block(header, body);
  EXPECT_EQ(result.ok, c.ok) << result.error_step << ": " << result.error;
  EXPECT_EQ(result.error_step, c.error_step) << result.error;
  EXPECT_EQ(result.resends, c.resends);
  if (c.ok) {
    EXPECT_EQ(result.result_lines, kResultLines);
    // The scripts of successful cases end in finish(), which waits for the "<cmd=done>" sent here.
    EXPECT_TRUE(connection.done(&error)) << error;
  } else {
    EXPECT_TRUE(result.result_lines.empty());
    EXPECT_FALSE(connection.is_open()) << "a failed step closes the connection";
  }
}

INSTANTIATE_TEST_SUITE_P(States, BurstExchange, testing::ValuesIn(kExchangeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// One way of opening a connection. revision is what data_revision() must give afterwards, empty
// when no version was asked for.
struct OpenCase {
  const char* name;
  ScriptedServer::Script script;
  bool check_version;
  bool ok;
  std::string_view revision;
};

const OpenCase kOpenCases[] = {
    {"granted",
     [](ScriptedServer& s) {
       s.grant();
       s.finish();
     },
     false, true, ""},
    {"version_then_granted",
     [](ScriptedServer& s) {
       s.accept();
       s.expect("<cmd=amsv>");
       s.send("<2412 2024-12>");
       // The version question has a connection of its own: the client closes it and connects again
       // for the burst, so grant() accepts a second time. The revision is the first word of the
       // answer, "2412".
       s.expect_closed();
       s.grant();
       s.finish();
     },
     true, true, "2412"},
    {"refused",
     [](ScriptedServer& s) {
       s.accept();
       s.expect(kCommand);
       s.send("ERROR: no slot");
       s.expect_closed();
     },
     false, false, ""},
};

class BurstOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(BurstOpen, GrantsOrRefuses) {
  const OpenCase& c = GetParam();
  ScriptedServer server(c.script);
  burst_connection connection;
  std::string error;
  ASSERT_EQ(connection.open("127.0.0.1", server.port(), kOrderId, kClientText, &error, c.check_version), c.ok)
      << error;
  EXPECT_EQ(connection.data_revision(), c.revision);
  if (c.ok) {
    EXPECT_TRUE(connection.done(&error)) << error;
  } else {
    // The server's text is passed on without its terminator, behind the client's own prefix.
    EXPECT_EQ(error, "refused burst: ERROR: no slot");
    EXPECT_FALSE(connection.is_open());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, BurstOpen, testing::ValuesIn(kOpenCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BurstOpen, RefusesClientTextTheHeaderCannotCarry) {
  burst_connection connection;
  std::string error;
  // The client text stands inside "<cmd=brst ...>", where a '>' would look like the end of the
  // command.
  EXPECT_FALSE(connection.open("127.0.0.1", "1", kOrderId, "a>b", &error));
  EXPECT_FALSE(connection.open("127.0.0.1", "1", kOrderId, std::string(41, 'x'), &error));
}

}  // namespace

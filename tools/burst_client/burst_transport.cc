/*
 * Wraps the shared TCP client calls with the burst client's waits and error texts. A caller
 * connects, then sends and receives on the socket in turn, and hands it to burst_close at the end.
 * Failures come back as text in *error; the socket stays open after a failed send or receive, so
 * the caller still has to close it.
 */
#include "tools/burst_client/burst_transport.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/net.h"

namespace {

constexpr std::string_view kMessageEnd = kReplyTerminator;
constexpr std::int64_t kConnectWaitUs = 15'000'000;
constexpr int kSendWaitSeconds = 2;
constexpr int kCloseWaitSeconds = 1;
// Decision: what a closing peer may still send is read and dropped up to
// this much; a peer that sends more is cut off by the close.
constexpr std::size_t kCloseDrainMax = 1 << 20;

// The texts are matched to their failures by position, and the shared calls fill in the
// placeholders, so order and format both matter.
const tcp_client_texts kBurstClientTexts = {
    "tcp_burst_client.SetAddress(%s)",
    "tcp_burst_client.socket(%d)",
    "ERROR: TcpClient.connect.ioctlsocket(client,FIONBIO,&mode)",
    "ERROR: TcpClient.connect(Timed-Out)",
    "tcp_burst_client_send.select(%d) s=%d",
    "tcp_burst_client_send.select(address server socket not writable seconds=%d)",
    "tcp_burst_client_send.send(%d) sock=%d",
    "tcp_burst_client_send.partial(%d vs.%d)",
};

}  // namespace

int burst_connect(const char* host, const char* port, std::string* error) {
  char message[kTcpMessageSize];
  const int fd = TcpClientConnect(host, port, kConnectWaitUs, kBurstClientTexts, message, sizeof message);
  if (fd < 0) *error = message;
  return fd;
}

bool burst_send(int fd, std::string_view data, std::string* error) {
  char message[kTcpMessageSize];
  if (TcpClientSendBytes(fd, 0, kSendWaitSeconds, data.data(), data.size(), kBurstClientTexts, message,
                         sizeof message) < 0) {
    *error = message;
    return false;
  }
  return true;
}

bool burst_receive(int fd, const burst_wait& wait, std::string* message, std::string* error) {
  std::string buffer(wait.size, '\0');
  std::size_t received = 0;
  int empty = 0;
  for (;;) {
    const std::string_view data(buffer.data(), received);
    // Checked before the full-buffer test, so a message that ends exactly at the limit is still
    // accepted. A marker alone gives an empty message.
    if (received > 6 && data.ends_with(kMessageEnd)) {
      message->assign(data.substr(0, received - kMessageEnd.size()));
      return true;
    }
    // One byte stays free for the NUL: a buffer of 256 takes 255 bytes, marker included.
    if (received + 1 >= buffer.size()) {
      *error = "recv(buffer full)";
      return false;
    }
    const int n = TcpClientRecvOnce(fd, 0, wait.seconds, buffer.data() + received, buffer.size() - received);
    if (n < 0) {
      *error = "tcp_burst_client_wait_recv.recv(" + std::to_string(errno) + ")";
      return false;
    }
    if (n == 0) {
      // Only waits in a row count: with 3 empty waits of 2 seconds, a silent server is given up
      // after about 6 seconds.
      if (++empty >= wait.empty_waits) {
        *error = "recv(timeout)";
        return false;
      }
      continue;
    }
    empty = 0;
    received += static_cast<std::size_t>(n);
  }
}

void burst_close(int fd) {
  if (fd < 0) return;
  // The peer learns that nothing more will come and can finish. Closing with unread data could
  // reset the connection, so that data is drained first.
  if (platform::shutdown_send(fd)) {
    char piece[512];
    std::size_t drained = 0;
    while (drained < kCloseDrainMax) {
      const int n = TcpClientRecvOnce(fd, 0, kCloseWaitSeconds, piece, sizeof piece);
      if (n <= 0) break;
      drained += static_cast<std::size_t>(n);
    }
  }
  platform::close_socket(fd);
}

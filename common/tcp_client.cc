#include "common/tcp_client.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/net.h"

namespace {

constexpr std::int64_t kConnectWaitUs = 3'000'000;
// Waits in a row that bring no data before TcpClientRecv gives up.
constexpr int kEmptyWaitLimit = 3;
constexpr std::size_t kTerminatorLength = sizeof kReplyTerminator - 1;
constexpr long kPortMax = 65535;
// The mode value of a persistent connection, which this client downgrades.
constexpr int kModePersistent = 3;
constexpr int kModeInOut = 1;

// Formats into text, cut to cap; nothing is written when cap is 0.
__attribute__((format(printf, 3, 4))) void put_text(char* text, std::size_t cap,
                                                     const char* format, ...) {
  if (cap == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, cap, format, args);
  va_end(args);
}

void clear_text(char* text, std::size_t cap) {
  if (cap != 0) text[0] = '\0';
}

const char* or_empty(const char* s) { return s != nullptr ? s : ""; }

std::int64_t wait_us(int usec, int sec) { return std::int64_t{sec} * 1'000'000 + usec; }

// A dotted address in any of the classic forms ("10.1.2.3", "127.1",
// "0x7f.1"); a text with white space in it is none.
bool read_dotted(const char* host, in_addr* out) {
  return std::strpbrk(host, " \t\n\v\f\r") == nullptr && inet_aton(host, out) != 0;
}

enum class port_reading { ok, not_a_number, out_of_range };

// Reads a port text as a C integer literal, which must end the text.
port_reading read_port(const char* text, in_port_t* port) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 0);
  if (end == text || *end != '\0') return port_reading::not_a_number;
  if (errno == ERANGE || value < 0 || value > kPortMax) return port_reading::out_of_range;
  *port = static_cast<in_port_t>(value);
  return port_reading::ok;
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Connects the new socket fd to addr, waiting at most wait; on failure
// writes the reason into msg and returns false, leaving fd to the caller to
// close.
bool connect_socket_to(int fd, const sockaddr_in& addr, const char* host, const char* port,
                       std::int64_t wait, const tcp_client_texts& texts, char* msg, std::size_t cap) {
  if (!platform::set_nonblocking(fd)) {
    put_text(msg, cap, "%s", texts.nonblocking);
    return false;
  }
  // Tuning only: a socket without these options still serves, so their
  // failure is no reason to give up the connection.
  (void)platform::set_socket_option(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  (void)platform::set_socket_option(fd, IPPROTO_TCP, TCP_NODELAY, 1);

  if (platform::connect_socket(fd, addr) == 0) return true;
  const int connect_error = errno;
  // A non-blocking connect under way reports EINPROGRESS on Linux.
  if (connect_error != EINPROGRESS && !would_block(connect_error)) {
    put_text(msg, cap, "connect function failed with detailed code: %ld\n",
             static_cast<long>(connect_error));
    return false;
  }
  const int waited = platform::connect_wait(fd, wait);
  if (waited > 0) return true;
  if (waited == 0) {
    put_text(msg, cap, texts.timed_out, or_empty(host), or_empty(port), fd, connect_error);
    return false;
  }
  const int wait_error = errno;
  char where[kFormatAddressSize];
  if (wait_error == ECONNREFUSED) {
    put_text(msg, cap, "ERROR: TcpClient.connect (%s) unavailable",
             FormatAddress(where, sizeof where, &addr));
  } else if (wait_error == ETIMEDOUT) {
    put_text(msg, cap, "ERROR: TcpClient.connect (%s) timed-out",
             FormatAddress(where, sizeof where, &addr));
  } else {
    put_text(msg, cap, "ERROR: TcpClient.connect(%d)", wait_error);
  }
  return false;
}

bool ends_with_terminator(const char* data, std::size_t length) {
  return length >= kTerminatorLength &&
         std::memcmp(data + length - kTerminatorLength, kReplyTerminator, kTerminatorLength) == 0;
}

int fail_packet_length(char* buf, std::size_t size, std::size_t received, int retries, int usec,
                       int sec) {
  put_text(buf, size,
           "ERROR: TcpClientRecv.recv(failed packet length rcvd=%zu retries=%d seconds=%d "
           "useconds=%d)",
           received, retries, sec, usec);
  return -1;
}

// recv_once's result when the peer closed its side.
constexpr int kPeerClosedOnce = -2;

// TcpClientRecvOnce, telling a closed peer (kPeerClosedOnce) from a wait
// that brought nothing (0).
int recv_once(int fd, int usec, int sec, char* buf, std::size_t size) {
  if (size < 2) {
    clear_text(buf, size);
    errno = EINVAL;
    return -1;
  }
  buf[0] = '\0';
  const int ready = platform::wait_socket(fd, platform::socket_wait::readable, wait_us(usec, sec));
  if (ready <= 0) return ready;
  // The count is returned as an int.
  const std::size_t room = std::min<std::size_t>(size - 1, INT_MAX);
  const ssize_t n = platform::recv_some(fd, buf, room);
  if (n < 0) return would_block(errno) ? 0 : -1;
  if (n == 0) return kPeerClosedOnce;
  buf[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace

const tcp_client_texts kTcpClientTexts = {
    "ERROR: TcpClient.SetAddress(%s)",
    "ERROR: TcpClient.socket(%d)",
    "ERROR: TcpClient.connect.ioctlsocket(clientfd,FIONBIO,&mode)",
    "ERROR: TcpClient.connect(Timed-Out), hname=%s, port=%s, clientfd=%d, error=%d",
    "ERROR: TcpClientSend.select(%d)",
    "ERROR: TcpClientSend.select(address server socket not writable seconds=%d useconds=%d)",
    "ERROR: TcpClientSend.send(%d)",
    "ERROR: TcpClientSend.partial(%d vs.%d)",
};

int SetAddress(const char* host, const char* port, sockaddr_in* addr, const char* /*protocol*/,
               char* msg, std::size_t msg_cap) {
  clear_text(msg, msg_cap);
  std::memset(addr, 0, sizeof *addr);
  addr->sin_family = AF_INET;
  // An empty host text counts as none: the wildcard address.
  if (host == nullptr || host[0] == '\0') {
    addr->sin_addr.s_addr = htonl(INADDR_ANY);
  } else if (!read_dotted(host, &addr->sin_addr) &&
             !platform::resolve_ipv4(host, &addr->sin_addr)) {
    put_text(msg, msg_cap, "unknown host (%s)", host);
    return 0;
  }
  const char* port_text = or_empty(port);
  in_port_t port_number = 0;
  switch (read_port(port_text, &port_number)) {
    case port_reading::not_a_number:
      put_text(msg, msg_cap, "port specification must be a number: %s", port_text);
      return 0;
    case port_reading::out_of_range:
      put_text(msg, msg_cap, "port specification out of range 0-65535: %s", port_text);
      return 0;
    case port_reading::ok:
      break;
  }
  addr->sin_port = htons(port_number);
  return 1;
}

char* FormatAddress(char* out, std::size_t cap, const sockaddr_in* addr) {
  const auto* b = reinterpret_cast<const unsigned char*>(&addr->sin_addr.s_addr);
  put_text(out, cap, "(%u.%u.%u.%u:%u)", b[0], b[1], b[2], b[3],
           static_cast<unsigned>(ntohs(addr->sin_port)));
  return out;
}

int TcpClientConnect(const char* host, const char* port, std::int64_t wait, const tcp_client_texts& texts,
                     char* msg, std::size_t msg_cap) {
  clear_text(msg, msg_cap);
  sockaddr_in addr;
  char reason[kTcpMessageSize];
  if (SetAddress(host, port, &addr, "tcp", reason, sizeof reason) == 0) {
    put_text(msg, msg_cap, texts.set_address, reason);
    return -1;
  }
  const int fd = platform::tcp_socket();
  if (fd < 0) {
    put_text(msg, msg_cap, texts.socket, errno);
    return -1;
  }
  if (!connect_socket_to(fd, addr, host, port, wait, texts, msg, msg_cap)) {
    platform::close_socket(fd);
    return -1;
  }
  return fd;
}

int TcpClient(const char* host, const char* port, char* msg, std::size_t msg_cap, int* mode) {
  const int fd = TcpClientConnect(host, port, kConnectWaitUs, kTcpClientTexts, msg, msg_cap);
  if (fd < 0) return -1;
  if (mode != nullptr && *mode == kModePersistent) {
    std::fputs("\n\nINFO: persistent downgrade\n\n", stdout);
    std::fflush(stdout);
    *mode = kModeInOut;
  }
  return fd;
}

int TcpClientSend(int fd, int usec, int sec, const char* text, char* msg, std::size_t msg_cap) {
  return TcpClientSendBytes(fd, usec, sec, text, std::strlen(text), kTcpClientTexts, msg, msg_cap);
}

int TcpClientSendBytes(int fd, int usec, int sec, const void* data, std::size_t length,
                       const tcp_client_texts& texts, char* msg, std::size_t msg_cap) {
  clear_text(msg, msg_cap);
  if (length > INT_MAX) {  // the byte count is returned as an int
    put_text(msg, msg_cap, texts.send, EMSGSIZE, fd);
    return -1;
  }
  const char* bytes = static_cast<const char*>(data);
  std::size_t sent = 0;
  while (sent < length) {
    const int ready = platform::wait_socket(fd, platform::socket_wait::writable, wait_us(usec, sec));
    if (ready < 0) {
      put_text(msg, msg_cap, texts.send_select, errno, fd);
      return -1;
    }
    if (ready == 0) {
      if (sent == 0) {
        put_text(msg, msg_cap, texts.not_writable, sec, usec);
      } else {
        put_text(msg, msg_cap, texts.partial, static_cast<int>(sent), static_cast<int>(length));
      }
      return -1;
    }
    const ssize_t n = platform::send_some(fd, bytes + sent, length - sent);
    if (n < 0) {
      if (would_block(errno)) continue;  // the room went again; wait once more
      put_text(msg, msg_cap, texts.send, errno, fd);
      return -1;
    }
    sent += static_cast<std::size_t>(n);
  }
  return static_cast<int>(length);
}

int TcpClientRecvOnce(int fd, int usec, int sec, char* buf, std::size_t size) {
  const int n = recv_once(fd, usec, sec, buf, size);
  return n == kPeerClosedOnce ? 0 : n;
}

int TcpClientRecv(int fd, int usec, int sec, char* buf, std::size_t size, bool* closed_before_reply) {
  if (closed_before_reply != nullptr) *closed_before_reply = false;
  if (size < kTcpRecvMinSize) {
    put_text(buf, size, "ERROR: TcpClientRecv.recv(%d)", EINVAL);
    return -1;
  }
  std::size_t received = 0;
  int retries = 0;
  int empty_in_a_row = 0;
  for (;;) {
    // A full buffer that does not end in the marker never will: fail now
    // rather than wait for data there is no room for.
    if (received == size - 1) return fail_packet_length(buf, size, received, retries, usec, sec);
    const int n = recv_once(fd, usec, sec, buf + received, size - received);
    if (n == -1) {
      put_text(buf, size, "ERROR: TcpClientRecv.recv(%d)", errno);
      return -1;
    }
    if (n <= 0) {
      ++retries;
      if (++empty_in_a_row == kEmptyWaitLimit) {
        if (closed_before_reply != nullptr) *closed_before_reply = n == kPeerClosedOnce && received == 0;
        return fail_packet_length(buf, size, received, retries, usec, sec);
      }
      continue;
    }
    empty_in_a_row = 0;
    received += static_cast<std::size_t>(n);
    if (ends_with_terminator(buf, received)) {
      buf[received - kTerminatorLength] = '\0';
      return 0;
    }
  }
}

#include "server/tcp_server.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/bounded_text.h"
#include "common/log.h"
#include "common/tcp_client.h"
#include "platform/net.h"
#include "server/conn_slot.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr int kListenBacklog = 128;
constexpr std::size_t kMessageSize = 81;  // 80 characters and the NUL
// After a failed wait or accept the leader pauses, so that a lasting
// failure (no descriptors left, say) does not spin and flood the log.
constexpr auto kAcceptFailurePause = std::chrono::milliseconds(10);

thread_local char message[kMessageSize] = {};

// The message keeps the first 80 characters; the log has the whole text.
void set_message(const char* text) { bounded_text(message, sizeof message).append(text); }

// Logs a failure and leaves its text as the thread's message text.
void fail(int code, const char* where, const char* text) {
  set_message(text);
  NUVLogErr(code, where, text, nullptr);
}

void fail_errno(int code, const char* where, const char* format) {
  char text[128];
  std::snprintf(text, sizeof text, format, errno);
  fail(code, where, text);
}

std::int64_t micros_until(steady::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::microseconds>(deadline - steady::now()).count();
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void set_peer_text(conn_slot& slot, const sockaddr_in& peer) {
  const auto* b = reinterpret_cast<const unsigned char*>(&peer.sin_addr.s_addr);
  std::snprintf(slot.peer, sizeof slot.peer, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

void drop_socket(conn_slot& slot) {
  platform::close_socket(slot.socket);
  slot.socket = -1;
}

}  // namespace

const char* svc_message_text() { return message; }

int tcp_server(const char* host, const char* port) {
  sockaddr_in addr;
  char reason[kTcpMessageSize];
  if (SetAddress(host, port, &addr, "tcp", reason, sizeof reason) == 0) {
    char text[kTcpMessageSize + 40];
    std::snprintf(text, sizeof text, "ERROR: tcp_server.SetAddress(%s)", reason);
    fail(-1, "tcp_server()", text);
    return -1;
  }
  const int fd = platform::tcp_socket();
  if (fd < 0) {
    fail_errno(-2, "tcp_server()", "ERROR: tcp_server.socket(%d)");
    return -1;
  }
  // Linux lets no second socket listen on a port that one listens on,
  // with SO_REUSEADDR or without; the option only frees the port of
  // connections still closing from an earlier run.
  if (!platform::set_socket_option(fd, SOL_SOCKET, SO_REUSEADDR, 1)) {
    fail(-3, "tcp_server()", "ERROR: tcp_server.setsockopt(SO_REUSEADDR)");
    platform::close_socket(fd);
    return -1;
  }
  if (!platform::set_socket_option(fd, IPPROTO_TCP, TCP_NODELAY, 1)) {
    fail(-4, "tcp_server()", "ERROR: tcp_server.setsockopt(TCP_NODELAY)");
  }
  if (!platform::bind_socket(fd, addr)) {
    fail_errno(-5, "tcp_server()", "ERROR: tcp_server.bind(%d)");
    platform::close_socket(fd);
    return -1;
  }
  if (!platform::listen_socket(fd, kListenBacklog)) {
    fail_errno(-6, "tcp_server()", "ERROR: tcp_server.listen(%d)");
    platform::close_socket(fd);
    return -1;
  }
  // Non-blocking: a connection that vanished between the wait and the
  // accept must not leave the leader blocked in accept.
  if (!platform::set_nonblocking(fd)) {
    fail(-7, "tcp_server()", "ERROR: tcp_server.fcntl(O_NONBLOCK)");
    platform::close_socket(fd);
    return -1;
  }
  return fd;
}

int tcp_server_recv(int socket, int usec, int sec, char* buffer, bool quiet) {
  buffer[0] = '\0';
  const int ready = platform::wait_socket(socket, platform::socket_wait::readable,
                                          std::int64_t{sec} * 1'000'000 + usec);
  if (ready == 0) return 0;
  if (ready > 0) {
    // Everything that has arrived, as far as one request may reach.
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = platform::recv_some(socket, buffer + got, REQUEST_MAX - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        if (got < REQUEST_MAX) continue;
        char extra;
        if (platform::recv_some(socket, &extra, 1) == 1) {
          buffer[0] = '\0';
          return kRequestTooLong;
        }
      } else if (n == 0 && got == 0) {
        return kPeerClosed;
      } else if (n < 0 && !would_block(errno)) {
        if (got == 0 && (errno == ECONNRESET || errno == EPIPE)) return kPeerClosed;
        break;
      }
      buffer[got] = '\0';
      return static_cast<int>(got);
    }
  }
  buffer[0] = '\0';
  if (!quiet) fail_errno(-1, "tcp_server_recv()", "tcp_server_recv.recv(%d)");
  return -1;
}

void close_waiting(first_request_queue& queue) {
  for (const waiting_connection& w : queue.connections) platform::close_socket(w.socket);
  queue.connections.clear();
}

namespace {

// Accepts every connection that has arrived into the queue. False after a
// logged failure.
bool accept_arrivals(int listen_fd, first_request_queue& queue) {
  for (;;) {
    sockaddr_in peer{};
    const int fd = platform::accept_connection(listen_fd, &peer);
    if (fd < 0) {
      // Another wait will do when the connection went away before its accept.
      if (would_block(errno) || errno == ECONNABORTED) return true;
      fail_errno(-2, "tcp_server_accept()", "tcp_server_accept.accept(%d)");
      return false;
    }
    if (!platform::set_nonblocking(fd)) {
      fail_errno(-2, "tcp_server_accept()", "tcp_server_accept.accept(%d)");
      platform::close_socket(fd);
      return false;
    }
    if (queue.connections.size() >= kWaitingMax) {
      platform::close_socket(queue.connections.front().socket);
      queue.connections.erase(queue.connections.begin());
    }
    queue.connections.push_back({fd, peer, steady::now() + std::chrono::microseconds(kRequestWaitUs)});
  }
}

// Receives the first request of a waiting connection that became readable
// into the slot. Returns its length (the slot then holds the connection),
// or 0 when the connection is done with (closed, failed, refused for its
// length) or still waits.
int take_request(conn_slot& slot, const waiting_connection& w, bool* done) {
  const int length = tcp_server_recv(w.socket, 0, 0, slot.request, false);
  *done = length != 0;
  if (length == 0) return 0;
  slot.socket = w.socket;
  set_peer_text(slot, w.peer);
  if (length > 0) {
    slot.request_length = length;
    return length;
  }
  if (length == kRequestTooLong) {
    const int reply_length = static_cast<int>(sizeof kRequestTooLongReply - 1);
    std::memcpy(slot.reply(), kRequestTooLongReply, reply_length);
    (void)tcp_server_send(slot, slot.reply(), reply_length);  // closes the pool connection
  }
  if (slot.socket >= 0) drop_socket(slot);
  slot.request[0] = '\0';
  return 0;
}

}  // namespace

int tcp_server_accept(conn_slot& slot, int listen_fd, int wake_fd, first_request_queue& queue) {
  slot.request[0] = '\0';
  slot.request_length = 0;
  slot.socket = -1;
  const steady::time_point call_end = steady::now() + std::chrono::microseconds(kRequestWaitUs);
  platform::socket_watch watches[platform::kWaitSocketsMax];
  for (;;) {
    steady::time_point wait_end = call_end;
    for (const waiting_connection& w : queue.connections) wait_end = std::min(wait_end, w.deadline);
    watches[0] = {listen_fd, false};
    watches[1] = {wake_fd, false};
    const std::size_t waiting = queue.connections.size();
    for (std::size_t i = 0; i < waiting; ++i) watches[2 + i] = {queue.connections[i].socket, false};
    const int ready = platform::wait_sockets(watches, 2 + waiting, micros_until(wait_end));
    if (ready < 0) {
      fail_errno(-1, "tcp_server_accept()", "tcp_server_accept.select(%d)");
      std::this_thread::sleep_for(kAcceptFailurePause);
      return -1;
    }
    if (watches[1].ready) return 0;
    // The first connection whose request is there is served; one that
    // closed or failed leaves. A request that arrived counts even when
    // its connection waited past its time for a free thread.
    const steady::time_point now = steady::now();
    std::size_t kept = 0;
    int length = 0;
    for (std::size_t i = 0; i < waiting; ++i) {
      const waiting_connection w = queue.connections[i];
      bool done = false;
      if (watches[2 + i].ready && length == 0) {
        length = take_request(slot, w, &done);
      } else if (!watches[2 + i].ready && w.deadline <= now) {
        platform::close_socket(w.socket);  // silent for its whole time
        done = true;
      }
      if (!done) queue.connections[kept++] = w;
    }
    queue.connections.erase(queue.connections.begin() + static_cast<std::ptrdiff_t>(kept),
                            queue.connections.begin() + static_cast<std::ptrdiff_t>(waiting));
    if (length > 0) return length;
    if (watches[0].ready && !accept_arrivals(listen_fd, queue)) {
      std::this_thread::sleep_for(kAcceptFailurePause);
      return -1;
    }
    if (steady::now() >= call_end) return 0;
  }
}

int tcp_server_send(conn_slot& slot, char* buffer, int length) {
  message[0] = '\0';
  std::memcpy(buffer + length, kReplyTerminator, sizeof kReplyTerminator);
  const std::size_t total = static_cast<std::size_t>(length) + sizeof kReplyTerminator - 1;
  const steady::time_point deadline = steady::now() + std::chrono::microseconds(kSendDeadlineUs);
  std::int64_t wait_us = kSendFirstWaitUs;
  std::size_t sent = 0;
  int result = 0;
  while (sent < total) {
    const int ready = wait_us > 0 ? platform::wait_socket(slot.socket, platform::socket_wait::writable, wait_us) : 0;
    if (ready == 0) {  // no room in time: the reply is dropped
      result = -1;
      break;
    }
    if (ready < 0) {
      fail_errno(-1, "tcp_server_send()", "tcp_server_send.select(%d)");
      result = -1;
      break;
    }
    const ssize_t n = platform::send_some(slot.socket, buffer + sent, total - sent);
    if (n < 0 && !would_block(errno)) {
      fail_errno(-1, "tcp_server_send()", "tcp_server_send.send(%d)");
      result = -1;
      break;
    }
    if (n > 0) sent += static_cast<std::size_t>(n);
    wait_us = std::min(micros_until(deadline), kSendDeadlineUs);
  }
  if (slot.kind == SLOT_POOL || result != 0) close_connection(slot);
  return result;
}

void close_connection(conn_slot& slot) {
  if (slot.socket < 0) return;
  (void)platform::shutdown_send(slot.socket);
  const steady::time_point deadline = steady::now() + std::chrono::microseconds(kRequestWaitUs);
  char dropped[4096];
  for (;;) {
    const std::int64_t left = micros_until(deadline);
    if (left <= 0) break;
    if (platform::wait_socket(slot.socket, platform::socket_wait::readable, left) <= 0) break;
    const ssize_t n = platform::recv_some(slot.socket, dropped, sizeof dropped);
    if (n == 0 || (n < 0 && !would_block(errno))) break;
  }
  drop_socket(slot);
}

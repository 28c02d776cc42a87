/*
 * Wraps TCP sockets, name lookup and polling so that failures can be injected and interrupted
 * calls are handled in one place. An injected failure returns before the system call it stands
 * for. A timed connect runs through tcp_socket(), set_nonblocking(), connect_socket() and
 * connect_wait(); a server starts with tcp_listen() and takes clients with accept_connection().
 * The waits fix one deadline on the steady clock and poll again with the time that is left.
 */
#include "platform/net.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/fault.h"

namespace platform {
namespace {

using steady = std::chrono::steady_clock;

// Longer waits are cut to this (about 68 years), so a deadline never
// overflows the clock.
constexpr std::int64_t kLongestWaitUs = std::int64_t{0x7fffffff} * 1'000'000;

// ppoll() wants tv_nsec below one second, so 1,500,000 us becomes 1 s and 500,000,000 ns. The
// callers pass no negative time.
timespec to_timespec(std::chrono::microseconds us) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(us.count() / 1'000'000);
  ts.tv_nsec = static_cast<long>(us.count() % 1'000'000) * 1000;
  return ts;
}

}  // namespace

int tcp_socket() noexcept {
  if (fault_fires(sys_op::socket)) return -1;
  return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool set_nonblocking(int fd) noexcept {
  if (fault_fires(sys_op::socket)) return false;
  // F_SETFL replaces the whole set of flags, so the present ones are read first and kept.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool set_socket_option(int fd, int level, int name, int value) noexcept {
  if (fault_fires(sys_op::socket)) return false;
  return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

int connect_socket(int fd, const sockaddr_in& addr) noexcept {
  if (fault_fires(sys_op::connect)) return -1;
  // An interrupted connect goes on in the background, like one in progress.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return 0;
  // The call is not repeated, as a second connect() would fail with EALREADY. The caller goes on
  // with connect_wait() instead.
  if (errno == EINTR) errno = EINPROGRESS;
  return -1;
}

int connect_wait(int fd, std::int64_t timeout_us) noexcept {
  const int ready = wait_socket(fd, socket_wait::writable, timeout_us);
  if (ready <= 0) return ready;
  int error = 0;
  socklen_t len = sizeof error;
  // A writable socket only shows that the attempt has ended; SO_ERROR tells whether it succeeded.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return -1;
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 1;
}

int wait_socket(int fd, socket_wait what, std::int64_t timeout_us) noexcept {
  return wait_socket_or_wake(fd, what, timeout_us, -1);
}

int wait_socket_or_wake(int fd, socket_wait what, std::int64_t timeout_us, int wake_fd) noexcept {
  if (fault_fires(sys_op::poll)) return -1;
  // ppoll() would ignore a negative descriptor and the wait would just time out, so it is made an
  // error here.
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  // A negative timeout becomes 0 here, one look without waiting. A caller that wants to block
  // without limit has to do so itself, as pipe_receive() does.
  const std::int64_t wait_us = timeout_us < 0 ? 0 : std::min(timeout_us, kLongestWaitUs);
  const auto deadline = steady::now() + std::chrono::microseconds(wait_us);
  // A negative descriptor in the second entry is ignored by ppoll.
  pollfd p[2] = {{fd, static_cast<short>(what == socket_wait::readable ? POLLIN : POLLOUT), 0},
                 {wake_fd, POLLIN, 0}};
  for (;;) {
    // Worked out anew each round, so a signal does not restart the wait: 30 ms into a wait of 100
    // ms, about 70 ms remain. Once the deadline has passed, 0 is used, since ppoll() rejects a
    // negative time.
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - steady::now());
    const timespec ts = to_timespec(left.count() > 0 ? left : std::chrono::microseconds(0));
    const int n = ::ppoll(p, 2, &ts, nullptr);
    if (n > 0) {
      if ((p[0].revents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
      }
      // fd comes first when both are ready, so 2 means that only wake_fd had an event. Errors and
      // hang-ups on fd also give 1, and the caller's next call on it reports them.
      return p[0].revents != 0 ? 1 : 2;
    }
    if (n == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

int wait_sockets(socket_watch* watches, std::size_t count, std::int64_t timeout_us) noexcept {
  if (fault_fires(sys_op::poll)) return -1;
  // The poll array below has a fixed size, so a larger count must be turned away first.
  if (count > kWaitSocketsMax) {
    errno = EINVAL;
    return -1;
  }
  pollfd p[kWaitSocketsMax];
  for (std::size_t i = 0; i < count; ++i) {
    p[i] = pollfd{watches[i].fd, POLLIN, 0};
    // Cleared before the wait, so a timeout leaves no flag from an earlier call.
    watches[i].ready = false;
  }
  const std::int64_t wait_us = timeout_us < 0 ? 0 : std::min(timeout_us, kLongestWaitUs);
  const auto deadline = steady::now() + std::chrono::microseconds(wait_us);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - steady::now());
    const timespec ts = to_timespec(left.count() > 0 ? left : std::chrono::microseconds(0));
    const int n = ::ppoll(p, count, &ts, nullptr);
    if (n > 0) {
      for (std::size_t i = 0; i < count; ++i) {
        if ((p[i].revents & POLLNVAL) != 0) {
          // Earlier entries may already be marked by now, so the flags mean something only after a
          // positive result.
          errno = EBADF;
          return -1;
        }
        watches[i].ready = p[i].revents != 0;
      }
      return n;
    }
    if (n == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

ssize_t send_some(int fd, const void* data, std::size_t len) noexcept {
  if (fault_fires(sys_op::send)) return -1;
  ssize_t n;
  do {
    n = ::send(fd, data, len, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  // This may be less than len; the caller sends the rest.
  return n;
}

ssize_t recv_some(int fd, void* buf, std::size_t cap) noexcept {
  if (fault_fires(sys_op::recv)) return -1;
  ssize_t n;
  do {
    n = ::recv(fd, buf, cap, 0);
  } while (n < 0 && errno == EINTR);
  // For a cap above 0, a result of 0 means that the peer has ended its sending.
  return n;
}

void close_socket(int fd) noexcept {
  if (fd < 0) return;
  const int saved = errno;  // callers report the error that made them close
  ::close(fd);
  errno = saved;
}

bool resolve_ipv4(const char* host, in_addr* out) noexcept {
  if (fault_fires(sys_op::connect)) return false;
  addrinfo hints{};
  // Asking for IPv4 alone makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  // Takes the first address found and copies it out before the list is freed.
  std::memcpy(out, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, sizeof *out);
  ::freeaddrinfo(found);
  return true;
}

int tcp_listen(const sockaddr_in& addr, int backlog) noexcept {
  const int fd = tcp_socket();
  if (fd < 0) return -1;
  // SO_REUSEADDR has to be set before the bind to have an effect. The chain stops at the first
  // failure, whose errno survives close_socket().
  if (!set_socket_option(fd, SOL_SOCKET, SO_REUSEADDR, 1) || !bind_socket(fd, addr) || !listen_socket(fd, backlog)) {
    close_socket(fd);
    return -1;
  }
  return fd;
}

bool bind_socket(int fd, const sockaddr_in& addr) noexcept {
  if (fault_fires(sys_op::socket)) return false;
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

bool listen_socket(int fd, int backlog) noexcept {
  if (fault_fires(sys_op::socket)) return false;
  return ::listen(fd, backlog) == 0;
}

int accept_connection(int listen_fd, sockaddr_in* peer) noexcept {
  if (fault_fires(sys_op::connect)) return -1;
  sockaddr_in from{};
  socklen_t len = sizeof from;
  int fd;
  do {
    fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // peer is written only when a connection was accepted.
  if (fd >= 0 && peer != nullptr) *peer = from;
  return fd;
}

bool shutdown_send(int fd) noexcept {
  if (fault_fires(sys_op::send)) return false;
  // Only the sending side ends: the peer reads the end of the stream, while this side can still
  // receive.
  return ::shutdown(fd, SHUT_WR) == 0;
}

bool local_address(int fd, sockaddr_in* out) noexcept {
  if (fault_fires(sys_op::socket)) return false;
  socklen_t len = sizeof *out;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(out), &len) == 0;
}

}  // namespace platform

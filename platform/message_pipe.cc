/*
 * Carries text messages over Unix-domain sockets whose record boundaries keep one send equal to
 * one receive. A server calls pipe_listen() and then pipe_accept(), a client calls pipe_connect(),
 * and both ends then use pipe_send() and pipe_receive(). The functions share nothing but the
 * descriptors. Failures are reported through errno, which close_socket() leaves as it was.
 */
#include "platform/message_pipe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fault.h"
#include "platform/net.h"

namespace platform {
namespace {

bool socket_address(const std::string& path, sockaddr_un* addr) {
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  // The path needs room for its NUL: with the 108 bytes of sun_path on Linux, 107 characters fit.
  // An empty path is refused because a leading NUL does not name a file there.
  if (path.empty() || path.size() >= sizeof addr->sun_path) {
    errno = path.empty() ? ENOENT : ENAMETOOLONG;
    return false;
  }
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int seqpacket_socket() { return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); }

bool connect_to(int fd, const sockaddr_un& addr) {
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// True when a listener answers at addr; a refused or missing one is stale.
bool listener_alive(const sockaddr_un& addr) {
  const int fd = seqpacket_socket();
  if (fd < 0) return true;  // cannot tell: leave the file alone
  // Only these two errors prove that nobody listens; after any other the file is kept.
  const bool alive = connect_to(fd, addr) || (errno != ECONNREFUSED && errno != ENOENT);
  ::close(fd);
  return alive;
}

// Waits up to timeout_us (negative: no wait here, the call blocks) for fd
// to become readable; false with errno (ETIMEDOUT when nothing came).
bool wait_readable(int fd, std::int64_t timeout_us) {
  if (timeout_us < 0) return true;
  const int ready = wait_socket(fd, socket_wait::readable, timeout_us);
  if (ready == 0) errno = ETIMEDOUT;
  return ready > 0;
}

bool bind_to(int fd, const sockaddr_un& addr) {
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

}  // namespace

int pipe_listen(const std::string& path) noexcept {
  if (fault_fires(sys_op::socket)) return -1;
  sockaddr_un addr;
  if (!socket_address(path, &addr)) return -1;
  const int fd = seqpacket_socket();
  if (fd < 0) return -1;
  bool bound = bind_to(fd, addr);
  // bind() gives this error for a file that merely exists, so a trial connect tells a live
  // listener from a stale file.
  if (!bound && errno == EADDRINUSE) {
    if (listener_alive(addr)) {
      // The trial connect may have changed errno.
      errno = EADDRINUSE;
    } else {
      ::unlink(path.c_str());
      bound = bind_to(fd, addr);
    }
  }
  if (!bound || ::listen(fd, 1) != 0) {
    close_socket(fd);
    return -1;
  }
  return fd;
}

int pipe_accept(int listen_fd, std::int64_t timeout_us) noexcept {
  if (fault_fires(sys_op::connect)) return -1;
  if (!wait_readable(listen_fd, timeout_us)) return -1;
  int fd;
  do {
    fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int pipe_connect(const std::string& path) noexcept {
  if (fault_fires(sys_op::connect)) return -1;
  sockaddr_un addr;
  if (!socket_address(path, &addr)) return -1;
  const int fd = seqpacket_socket();
  if (fd < 0) return -1;
  if (!connect_to(fd, addr)) {
    close_socket(fd);
    return -1;
  }
  return fd;
}

bool pipe_send(int fd, std::string_view text) noexcept {
  if (fault_fires(sys_op::send)) return false;
  // The added 1 is the NUL: 1,023 characters just fit, 1,024 do not.
  if (text.size() + 1 > kPipeMessageMax || text.find('\0') != std::string_view::npos) {
    errno = EMSGSIZE;
    return false;
  }
  // Text and NUL are joined first, since two sends would make two messages.
  char message[kPipeMessageMax];
  std::memcpy(message, text.data(), text.size());
  message[text.size()] = '\0';
  ssize_t n;
  do {
    n = ::send(fd, message, text.size() + 1, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(text.size() + 1);
}

int pipe_receive(int fd, std::string* text, std::int64_t timeout_us) noexcept {
  if (fault_fires(sys_op::recv)) return -1;
  if (!wait_readable(fd, timeout_us)) return -1;
  char buf[kPipeMessageMax];
  // recvmsg() is used for its flags: MSG_TRUNC tells that the message was longer than the buffer.
  iovec iov{buf, sizeof buf};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  ssize_t n;
  do {
    n = ::recvmsg(fd, &msg, 0);
  } while (n < 0 && errno == EINTR);
  // A reset means that the other end closed with messages unread, which is reported as a close
  // too.
  if (n < 0) return errno == ECONNRESET ? 0 : -1;
  // An empty text still arrives as 1 byte, its NUL, so 0 bytes can stand for the end.
  if (n == 0) return 0;
  const void* nul = std::memchr(buf, '\0', static_cast<std::size_t>(n));
  if ((msg.msg_flags & MSG_TRUNC) != 0 || nul == nullptr) {
    text->assign(buf, static_cast<std::size_t>(n));
    errno = EBADMSG;
    return -1;
  }
  text->assign(buf, static_cast<const char*>(nul) - buf);
  return 1;
}

void pipe_close(int fd) noexcept { close_socket(fd); }

}  // namespace platform

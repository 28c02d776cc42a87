// IPv4 TCP sockets through the platform layer.
//
// A narrow layer over the POSIX socket calls that the system's clients and
// servers need. Sockets are plain descriptors, always created close-on-exec;
// the caller owns each one and releases it with close_socket().
//
// Every call that can fail asks fault_fires() first, so tests can fail the
// Nth call of an operation; an injected failure looks exactly like a real
// one (the call returns its failure value with the armed errno and changes
// nothing). The operation each function counts as:
//
//   | function                                          | sys_op  |
//   |---------------------------------------------------|---------|
//   | tcp_socket, tcp_listen, set_nonblocking,          | socket  |
//   |   set_socket_option, local_address, bind_socket,  |         |
//   |   listen_socket                                   |         |
//   | connect_socket, accept_connection, resolve_ipv4   | connect |
//   | wait_socket, connect_wait, wait_sockets           | poll    |
//   | send_some, shutdown_send                          | send    |
//   | recv_some                                         | recv    |
//   | close_socket                                      | none    |
//
// close_socket() is never failed: a close always releases the descriptor.
//
// Waits take a time-out in microseconds; a negative one counts as 0 (look
// once, do not wait) and one beyond 2^31 - 1 seconds is cut to that. A wait
// interrupted by a signal goes on for the time that is left.
//
// Thread-safety: every function may be called from any thread; one socket is
// used by one thread at a time.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Creates an IPv4 stream socket. Returns the descriptor, or -1 with errno.
int tcp_socket() noexcept;

// Makes fd non-blocking. Returns true, or false with errno.
bool set_nonblocking(int fd) noexcept;

// setsockopt(fd, level, name, &value, sizeof value) for an int option.
// Returns true, or false with errno.
bool set_socket_option(int fd, int level, int name, int value) noexcept;

// Starts connecting fd to addr. Returns 0 when connected at once, else -1
// with errno: EINPROGRESS (or EAGAIN) on a non-blocking socket whose
// connection is under way, any other value when it failed.
int connect_socket(int fd, const sockaddr_in& addr) noexcept;

// Waits until a non-blocking connect of fd has ended. Returns 1 when the
// socket is connected, 0 when timeout_us ran out first, -1 with errno when
// the wait failed or the connection was refused, reset or timed out (errno
// is then the connection's own error, e.g. ECONNREFUSED).
int connect_wait(int fd, std::int64_t timeout_us) noexcept;

enum class socket_wait { readable, writable };

// Waits until fd is readable or writable. A socket in error or hung up
// counts as ready, so the next recv or send reports what happened.
// Returns 1 ready, 0 when timeout_us ran out, -1 with errno (EBADF for a
// negative fd).
int wait_socket(int fd, socket_wait what, std::int64_t timeout_us) noexcept;

// As wait_socket, and also ends when wake_fd (the read end of a wake pipe,
// platform/wake_pipe.h; negative: none) becomes readable. Returns 1 when fd
// is ready, 2 when only wake_fd is, 0 on time-out, -1 with errno.
int wait_socket_or_wake(int fd, socket_wait what, std::int64_t timeout_us, int wake_fd) noexcept;

// One socket of wait_sockets: its descriptor (negative: ignored) and, set
// by the wait, whether it became readable (or hung up or in error).
struct socket_watch {
  int fd = -1;
  bool ready = false;
};

// Waits until any of `count` sockets (at most kWaitSocketsMax) is readable
// (each watch's `ready` then tells which). Returns the number ready, 0 when
// timeout_us ran out, -1 with errno (EBADF when one descriptor is not open,
// EINVAL for too many).
inline constexpr std::size_t kWaitSocketsMax = 1024;
int wait_sockets(socket_watch* watches, std::size_t count, std::int64_t timeout_us) noexcept;

// One send() of at most len bytes with MSG_NOSIGNAL: a peer that has gone
// gives EPIPE or ECONNRESET, never SIGPIPE. Returns the bytes sent (which
// may be fewer than len), or -1 with errno (EAGAIN/EWOULDBLOCK when a
// non-blocking socket has no room).
ssize_t send_some(int fd, const void* data, std::size_t len) noexcept;

// One recv() of at most cap bytes. Returns the bytes read, 0 when the peer
// has closed, or -1 with errno (EAGAIN/EWOULDBLOCK when a non-blocking
// socket has nothing yet).
ssize_t recv_some(int fd, void* buf, std::size_t cap) noexcept;

// Closes fd; a negative fd is ignored.
void close_socket(int fd) noexcept;

// Resolves a host name to its first IPv4 address. Returns true with *out
// set, or false (*out unchanged) when the name does not resolve.
// REQUIRES: host is not null.
bool resolve_ipv4(const char* host, in_addr* out) noexcept;

// Creates a blocking socket listening on addr (port 0: a free port chosen by
// the system), with address reuse on. Returns the descriptor, or -1 with
// errno (nothing left open).
int tcp_listen(const sockaddr_in& addr, int backlog) noexcept;

// Accepts one connection of a listening socket (blocking when listen_fd is).
// Returns the new close-on-exec descriptor, or -1 with errno (EAGAIN when a
// non-blocking listen_fd has none waiting). *peer (when not null) gets the
// client's address.
int accept_connection(int listen_fd, sockaddr_in* peer = nullptr) noexcept;

// The steps of tcp_listen one by one, for callers that report each:
// bind(fd, addr) and listen(fd, backlog). Each returns true, or false with
// errno.
bool bind_socket(int fd, const sockaddr_in& addr) noexcept;
bool listen_socket(int fd, int backlog) noexcept;

// Ends the sending direction of a connected socket (shutdown SHUT_WR): the
// peer reads the end of the stream after the data already sent. Returns
// true, or false with errno.
bool shutdown_send(int fd) noexcept;

// The address a socket is bound to (for a listener on port 0, the port the
// system chose). Returns true with *out set, or false with errno.
bool local_address(int fd, sockaddr_in* out) noexcept;

}  // namespace platform

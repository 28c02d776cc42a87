// Message pipes: local sockets that carry whole text messages.
//
// A pipe is a Unix-domain SOCK_SEQPACKET socket at a path in the run folder
// (common/paths.h, nuv_run_path). One side listens and accepts one client;
// each message is one text with its terminating NUL, sent in one send and
// read whole by one receive, so a reader never sees half a message.
//
// Wire form of one message:
//
//   | offset | size     | field                                  |
//   |--------|----------|----------------------------------------|
//   | 0      | n        | the text, no NUL inside                |
//   | n      | 1        | NUL                                    |
//
// n + 1 is at most kPipeMessageMax (1,024): the reader's buffer.
//
// Listening: a second listener on a path whose listener is alive fails
// with EADDRINUSE; a socket file left by a listener that has gone (nothing
// answers a connect) is removed and replaced.
//
// Every descriptor is close-on-exec. Sends use MSG_NOSIGNAL, so a reader
// that has gone gives EPIPE, never SIGPIPE.
//
// Fault injection (platform/fault.h): pipe_listen counts as sys_op::socket,
// pipe_accept and pipe_connect as sys_op::connect, pipe_send as
// sys_op::send, pipe_receive as sys_op::recv.
//
// Thread-safety: any thread; one descriptor is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The largest message on the wire, its NUL included.
inline constexpr std::size_t kPipeMessageMax = 1024;

// Listens on path (removing a stale socket file there). Returns the
// listening descriptor, or -1 with errno: EADDRINUSE when another listener
// on path is alive, ENAMETOOLONG when path does not fit a socket address.
int pipe_listen(const std::string& path) noexcept;

// Waits up to timeout_us (negative: for ever) for a client and accepts it.
// Returns the connection, or -1 with errno (ETIMEDOUT when none came).
int pipe_accept(int listen_fd, std::int64_t timeout_us) noexcept;

// Connects to the listener on path. Returns the connection, or -1 with
// errno (ENOENT or ECONNREFUSED when nobody listens there).
int pipe_connect(const std::string& path) noexcept;

// Sends text and its NUL as one message. Returns true, or false with errno:
// EMSGSIZE when text holds a NUL or is longer than kPipeMessageMax - 1,
// EPIPE (or ECONNRESET, when it left messages unread) when the reader
// has gone.
[[nodiscard]] bool pipe_send(int fd, std::string_view text) noexcept;

// Waits up to timeout_us (negative: for ever) for one message and stores
// its text (without the NUL) in *text. Returns 1 with a message, 0 when the
// writer has closed its end, -1 with errno: ETIMEDOUT, or EBADMSG for a
// message that is longer than kPipeMessageMax or lacks its NUL (*text then
// holds the bytes up to the limit, so the caller can report them).
int pipe_receive(int fd, std::string* text, std::int64_t timeout_us) noexcept;

// Closes a pipe descriptor; a negative one is ignored.
void pipe_close(int fd) noexcept;

}  // namespace platform

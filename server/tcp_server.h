// The server's sockets: the listen socket, the accept and receive of one
// request, and the send of a reply, on the connection slots.
//
// Every reply goes out with the end marker "<<FIN>>". A request is what
// arrived at once, at most REQUEST_MAX bytes: more than that is refused
// with kRequestTooLong, never cut and served.
//
// Failures are logged (NUVLogErr, where "tcp_server()" and so on) with the
// texts below, in which "%d" is the errno value; the text is also left in
// the thread's message text (svc_message_text).
//
//   | function           | code | text                                      |
//   |--------------------|------|-------------------------------------------|
//   | tcp_server         | -1   | "ERROR: tcp_server.SetAddress(%s)" (reason)|
//   |                    | -2   | "ERROR: tcp_server.socket(%d)"            |
//   |                    | -3   | "ERROR: tcp_server.setsockopt(SO_REUSEADDR)" |
//   |                    | -4   | "ERROR: tcp_server.setsockopt(TCP_NODELAY)" (start goes on) |
//   |                    | -5   | "ERROR: tcp_server.bind(%d)"              |
//   |                    | -6   | "ERROR: tcp_server.listen(%d)"            |
//   |                    | -7   | "ERROR: tcp_server.fcntl(O_NONBLOCK)"     |
//   | tcp_server_accept  | -1   | "tcp_server_accept.select(%d)"            |
//   |                    | -2   | "tcp_server_accept.accept(%d)"            |
//   | tcp_server_recv    | -1   | "tcp_server_recv.recv(%d)"                |
//   | tcp_server_send    | -1   | "tcp_server_send.select(%d)"              |
//   |                    | -1   | "tcp_server_send.send(%d)"                |
//
// Thread-safety: each function works on the caller's slot and socket; only
// the thread that holds the listen role accepts.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

struct conn_slot;

// The reply to a request of more than REQUEST_MAX bytes; the connection is
// then closed.
inline constexpr char kRequestTooLongReply[] = "ERROR: request over 1024 bytes";

// tcp_server_recv's result for more than REQUEST_MAX bytes at once.
constexpr int kRequestTooLong = -2;
// tcp_server_recv's result when the peer closed its side (or reset) before
// sending anything more.
constexpr int kPeerClosed = -3;

// How long a request may take to arrive after the connection, and how long
// the end of a pool connection waits for the client to close its side.
constexpr std::int64_t kRequestWaitUs = 100'000;
// The first byte of a reply waits this long for room; the whole reply must
// be sent within kSendDeadlineUs, else the connection is closed.
constexpr std::int64_t kSendFirstWaitUs = 100'000;
constexpr std::int64_t kSendDeadlineUs = 2'000'000;

// Opens the listen socket on host (name or dotted address) and port text
// (common/tcp_client.h SetAddress): IPv4, SO_REUSEADDR (a second listener
// on a port in use still fails), TCP_NODELAY, backlog 128, non-blocking.
// Returns the socket, or -1 after logging the failure (nothing left open).
int tcp_server(const char* host, const char* port);

// A connection the listener accepted whose first request has not arrived.
struct waiting_connection {
  int socket = -1;
  sockaddr_in peer{};
  std::chrono::steady_clock::time_point deadline;  // its accept + kRequestWaitUs
};

// The accepted connections that wait for their first request. The thread
// that holds the listen role waits on all of them and on the listen socket
// at once, so a silent connection costs one descriptor until its own
// kRequestWaitUs have passed, never the listener's time. At most
// kWaitingMax wait; a connection beyond that closes the oldest one.
// Thread-safety: only the thread that holds the listen role uses it.
struct first_request_queue {
  std::vector<waiting_connection> connections;
};
inline constexpr std::size_t kWaitingMax = 1000;

// Closes every waiting connection without an answer.
void close_waiting(first_request_queue& queue);

// Waits up to 100 ms for a request: accepts every connection that arrives
// on listen_fd into `queue` and waits for any of them to send its first
// request (or until wake_fd, a wake pipe's read end or -1, is readable).
// The first request to arrive goes into the slot (socket, peer address,
// request and request_length). Returns the request length (the slot then
// holds the open connection); 0 when there was nothing to serve in the
// time; -1 on a logged error. A connection that sent nothing within 100 ms
// of its accept, or closed, is closed unanswered; one whose request was
// over REQUEST_MAX bytes is answered kRequestTooLongReply and closed.
// Whenever it returns 0 or -1 the slot has no socket.
int tcp_server_accept(conn_slot& slot, int listen_fd, int wake_fd, first_request_queue& queue);

// One wait of usec + sec for data on socket, then what has arrived at once,
// at most REQUEST_MAX bytes, into buffer (REQUEST_MAX + 1 bytes), NUL-
// terminated. Returns the length; 0 on time-out; kPeerClosed when the peer
// closed or reset the connection; kRequestTooLong when more than
// REQUEST_MAX bytes arrived at once; -1 on another error (logged unless
// quiet).
int tcp_server_recv(int socket, int usec, int sec, char* buffer, bool quiet);

// Sends buffer[0, length) and the end marker on the slot's connection: the
// marker and a NUL are written at buffer[length] (REQUIRES: 8 bytes to
// spare there). The first byte waits up to kSendFirstWaitUs for room and
// the whole reply must be sent within kSendDeadlineUs; partial sends go on
// until then. A pool slot's connection is closed afterwards
// (close_connection), whatever happened. Returns 0 when the reply was sent
// whole; -1 when it was not (an error is logged; a time-out drops the
// reply without an entry).
[[nodiscard]] int tcp_server_send(conn_slot& slot, char* buffer, int length);

// Ends the slot's connection so that the client still reads every byte
// sent: shutdown of the sending side, then the client's bytes are read and
// dropped until it closes its side or kRequestWaitUs have passed, then the
// socket is closed and the slot's socket set to -1. No effect without a
// socket.
void close_connection(conn_slot& slot);

// The thread's message text: the last socket failure of the thread, at most
// 80 characters; emptied at the start of each send.
const char* svc_message_text();

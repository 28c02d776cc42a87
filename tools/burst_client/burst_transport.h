// The TCP calls of a burst client: connect, send, receive one server
// message, close.
//
// Every server message ends with "<<FIN>>"; burst_receive returns it without
// the marker. The waits differ by the answer awaited:
//
//   | answer                          | seconds | empty waits | buffer    |
//   |---------------------------------|---------|-------------|-----------|
//   | version and burst (opening)     | 2       | 3           | 256       |
//   | "<burst>" before a block        | 10      | 6           | 2,048     |
//   | "<done>"                        | 10      | 12          | 2,048     |
//   | acknowledgement, "<cmd=cont>"   | 10      | 12          | 2,048     |
//   | result block                    | 10      | 18          | 262,172   |
//   | the server's decision on result | 10      | 12          | 2,048     |
//
// The result buffer holds the largest result block whole (262,144
// compressed bytes, the 20-byte digest, the marker and a NUL).
//
// Failure texts (`error`; errno values as numbers):
//   "tcp_burst_client.SetAddress(REASON)", "tcp_burst_client.socket(ERRNO)",
//   the connect texts of TcpClient with "ERROR: TcpClient.connect(Timed-Out)"
//   after 15 seconds, "tcp_burst_client_send.select(ERRNO) s=SOCKET",
//   "tcp_burst_client_send.select(address server socket not writable
//   seconds=2)", "tcp_burst_client_send.send(ERRNO) sock=SOCKET",
//   "tcp_burst_client_send.partial(SENT vs.LENGTH)",
//   "tcp_burst_client_wait_recv.recv(ERRNO)", "recv(timeout)" and
//   "recv(buffer full)" (a message larger than its buffer).
//
// Thread-safety: any thread may call these; one socket is used by one
// thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/burst_block.h"
#include "common/tcp_client.h"

struct burst_wait {
  int seconds;          // one wait for data
  int empty_waits;      // waits in a row that bring nothing before "recv(timeout)"
  std::size_t size;     // the message with its marker and a NUL at most
};

inline constexpr burst_wait kBurstWaitOpen{2, 3, 256};
inline constexpr burst_wait kBurstWaitReady{10, 6, 2048};
inline constexpr burst_wait kBurstWaitDone{10, 12, 2048};
inline constexpr burst_wait kBurstWaitAck{10, 12, 2048};
// The largest result block, its marker and a NUL.
inline constexpr burst_wait kBurstWaitResult{10, 18, kBurstAreaSize + kBurstDigestSize + sizeof kReplyTerminator};
inline constexpr burst_wait kBurstWaitDecision{10, 12, 2048};

// A connected non-blocking socket (the caller's; close with burst_close),
// waiting at most 15 seconds; or -1 with the reason in *error.
int burst_connect(const char* host, const char* port, std::string* error);

// Sends all of data, waiting at most 2 seconds before each piece the socket
// takes. True, or false with the reason in *error.
bool burst_send(int fd, std::string_view data, std::string* error);

// Receives one server message: waits of wait.seconds until more than 6
// bytes are in and they end with "<<FIN>>" (a wait with data resets the
// count of empty waits). True with the message less its marker in
// *message, or false with the reason in *error.
bool burst_receive(int fd, const burst_wait& wait, std::string* message, std::string* error);

// Shuts down the sending side, reads what the peer still sends until it
// closes (or a 1-second wait brings nothing), and closes fd. A negative fd
// is ignored.
void burst_close(int fd);

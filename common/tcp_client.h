// The client side of the address server protocol.
//
// Connects to a server by host name or dotted address and a port text,
// sends a request text and reads the reply up to its end marker "<<FIN>>",
// which every server message carries. The server itself uses SetAddress and
// FormatAddress for its listen socket.
//
// Failures are texts written into a buffer of the caller, cut to its
// capacity (and NUL-terminated when the capacity is at least 1); error
// numbers in the texts are errno values. The texts:
//
//   | function      | text                                                          |
//   |---------------|---------------------------------------------------------------|
//   | SetAddress    | "unknown host (HOST)"                                         |
//   |               | "port specification must be a number: PORT"                   |
//   |               | "port specification out of range 0-65535: PORT"               |
//   | TcpClient     | "ERROR: TcpClient.SetAddress(SETADDRESS TEXT)"                |
//   |               | "ERROR: TcpClient.socket(ERRNO)"                              |
//   |               | "ERROR: TcpClient.connect.ioctlsocket(clientfd,FIONBIO,&mode)"|
//   |               | "connect function failed with detailed code: ERRNO\n"         |
//   |               | "ERROR: TcpClient.connect ((A.B.C.D:PORT)) unavailable"       |
//   |               | "ERROR: TcpClient.connect ((A.B.C.D:PORT)) timed-out"         |
//   |               | "ERROR: TcpClient.connect(ERRNO)"                             |
//   |               | "ERROR: TcpClient.connect(Timed-Out), hname=HOST, port=PORT,  |
//   |               |  clientfd=FD, error=ERRNO"  (one line; ERRNO of the connect)  |
//   | TcpClientSend | "ERROR: TcpClientSend.select(ERRNO)"                          |
//   |               | "ERROR: TcpClientSend.select(address server socket not        |
//   |               |  writable seconds=S useconds=US)"  (one line)                 |
//   |               | "ERROR: TcpClientSend.send(ERRNO)"                            |
//   |               | "ERROR: TcpClientSend.partial(SENT vs.LENGTH)"                |
//   | TcpClientRecv | "ERROR: TcpClientRecv.recv(ERRNO)"                            |
//   |               | "ERROR: TcpClientRecv.recv(failed packet length rcvd=N        |
//   |               |  retries=R seconds=S useconds=US)"  (one line)                |
//
// Time-outs are given as microseconds and seconds; both add up (a negative
// total waits not at all).
//
// Thread-safety: every function may be called from any thread; one socket is
// used by one thread at a time. Nothing here raises SIGPIPE.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

// A message buffer of this size holds every text above whole when the host
// name is at most 253 characters (the longest DNS name) and the port text at
// most 128. Smaller buffers get the texts cut.
inline constexpr std::size_t kTcpMessageSize = 512;

// FormatAddress needs this much room for "(255.255.255.255:65535)".
inline constexpr std::size_t kFormatAddressSize = 24;

// The smallest reply buffer of TcpClientRecv: the marker and a NUL.
inline constexpr std::size_t kTcpRecvMinSize = 8;

// The end marker of every server message.
inline constexpr char kReplyTerminator[] = "<<FIN>>";

// Fills *addr (cleared first) with an IPv4 address and port:
//   host null or empty: the wildcard address; a dotted address (also the
//   short forms "127.1" and the broadcast "255.255.255.255"): that address;
//   else the first IPv4 address the name resolves to.
//   port: a C integer literal ("0x1d4c" hexadecimal, "017" octal) from 0 to
//   65535, nothing after it.
// protocol is not used (the callers pass "tcp"). Returns 1 (msg emptied), or
// 0 with the reason in msg (*addr then undefined).
// REQUIRES: addr not null; msg not null unless msg_cap is 0.
int SetAddress(const char* host, const char* port, sockaddr_in* addr, const char* protocol,
               char* msg, std::size_t msg_cap);

// Writes "(A.B.C.D:PORT)" of addr into out, cut to cap. Returns out.
// REQUIRES: addr not null; out not null unless cap is 0.
char* FormatAddress(char* out, std::size_t cap, const sockaddr_in* addr);

// Connects to host and port (see SetAddress) with a non-blocking,
// close-on-exec TCP socket, address reuse and no-delay set, waiting at most 3
// seconds for the connection. When mode is given and holds 3, prints
// "\n\nINFO: persistent downgrade\n\n" on standard output and sets it to 1.
// Returns the connected socket, which the caller owns and closes, with msg
// emptied; or -1 with the error text in msg and no socket left open.
// REQUIRES: msg not null unless msg_cap is 0.
int TcpClient(const char* host, const char* port, char* msg, std::size_t msg_cap, int* mode);

// The failure texts of one client of the connect and send below (TcpClient's
// are the table above). Each is a printf format that receives the
// arguments named beside it, in that order; a text may leave trailing
// arguments unused.
struct tcp_client_texts {
  const char* set_address;   // (SetAddress's reason)
  const char* socket;        // (errno)
  const char* nonblocking;   // a plain text, no arguments
  const char* timed_out;     // (host, port, socket, errno of the connect)
  const char* send_select;   // (errno, socket)
  const char* not_writable;  // (seconds, microseconds)
  const char* send;          // (errno, socket)
  const char* partial;       // (bytes sent, length)
};
extern const tcp_client_texts kTcpClientTexts;

// TcpClient's connection without the mode, waiting at most wait_us
// microseconds for it and naming failures with `texts`. Returns the
// connected socket (the caller's) with msg emptied, or -1 with the error
// text in msg and no socket left open.
// REQUIRES: msg not null unless msg_cap is 0.
int TcpClientConnect(const char* host, const char* port, std::int64_t wait_us, const tcp_client_texts& texts,
                     char* msg, std::size_t msg_cap);

// Sends the whole text (without its NUL), piece by piece as the socket takes
// it, waiting before each piece at most usec + sec for room. Returns the
// number of bytes sent (the text's length), or -1 with the error text in
// msg: a time-out before the first byte is "not writable", one after it
// "partial" with the bytes sent so far. The socket stays open either way.
// REQUIRES: text not null; msg not null unless msg_cap is 0.
int TcpClientSend(int fd, int usec, int sec, const char* text, char* msg, std::size_t msg_cap);

// TcpClientSend of `length` bytes of data (which may hold NUL bytes),
// naming failures with `texts`.
// REQUIRES: data not null unless length is 0; msg not null unless msg_cap is 0.
int TcpClientSendBytes(int fd, int usec, int sec, const void* data, std::size_t length,
                       const tcp_client_texts& texts, char* msg, std::size_t msg_cap);

// Reads one reply: waits of usec + sec each until the data received end with
// "<<FIN>>". Returns 0 with the reply in buf, marker removed and
// NUL-terminated; or -1 with the error text in buf: a socket error, three
// waits in a row that bring nothing (an empty wait, or the peer closed), or
// a buffer filled without the marker (at once, no further waiting). Data
// after a marker in the same piece are not looked for: the server sends one
// message per request.
// When closed_before_reply is given, it is set to whether the call failed
// because the peer closed the connection before any byte of the reply came
// (the request was then never answered).
// REQUIRES: size >= kTcpRecvMinSize (a smaller buffer gets -1 and as much of
// "ERROR: TcpClientRecv.recv(ERRNO)" with EINVAL as fits); buf not null
// unless size is 0.
int TcpClientRecv(int fd, int usec, int sec, char* buf, std::size_t size, bool* closed_before_reply = nullptr);

// Waits at most usec + sec until fd is readable, then reads at most size - 1
// bytes and NUL-terminates them. Returns the bytes read; 0 when nothing came
// (time-out, the peer closed, or nothing to read after all); -1 with errno on
// a socket error or when size < 2 (EINVAL). buf holds an empty text after 0
// or -1 when size is at least 1.
int TcpClientRecvOnce(int fd, int usec, int sec, char* buf, std::size_t size);

// The transport of the engine library's client functions: requests to the
// address server at the client address (server/client_address.h), over a
// new connection per call or over the one kept connection.
//
// Client state, one per process (the front end calls one function at a
// time; nothing here is locked):
//   | field            | meaning                                              |
//   |------------------|------------------------------------------------------|
//   | kept socket      | the kept (also persistent) connection, -1 when none  |
//   | reply buffer     | kClientReplySize bytes: the last reply without its   |
//   |                  | "<<FIN>>", NUL-terminated, or the transport's error  |
//   | diagnostic flag  | set by AMSetDiagnosticLog: record replies carry the  |
//   |                  | words of the address after their own length          |
//
// A request longer than kClientRequestMax characters is refused with
// "request too int (LENGTH) - max (1024)" before any connection is made: the
// server takes a request from one receive of at most that many bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kClientReplySize = 65536;
constexpr int kClientRequestMax = 1024;
// The connection mode of the PAINTER family that names the kept connection.
constexpr std::int32_t kKeptConnectionMode = 128;

// The process-wide reply buffer (kClientReplySize bytes).
char* client_reply();

// The kept socket, -1 when none.
int client_kept_socket();
// Closes the kept socket (when there is one) and forgets it.
void client_close_kept();
// Takes fd (a connected socket, or -1) as the kept socket, closing an
// earlier one first.
void client_keep_socket(int fd);

bool client_diagnostic();
void client_set_diagnostic(bool on);

// printf into a text of any length (the transport refuses what is too long).
std::string format_request(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sends request on a connection of its own (a kept connection is left as it
// is), reconnecting and resending once when the send fails, and reads the
// reply up to "<<FIN>>" into client_reply() with 5-second waits. Returns
// the reply length, or -1 with the error text in client_reply().
int svc_request_once(const char* request);

// The same on the kept connection, connecting when there is none or when
// the server has closed it since the last reply, and leaving it open
// afterwards. A reused connection that the server closes before any byte of
// the reply (it ended just as the request went out) is replaced and the
// request sent once more. A receive that fails closes and forgets the
// kept socket: a reply half read would be taken by the next request.
int svc_request_kept(const char* request);

// svc_request_kept when *mode is kKeptConnectionMode, else
// svc_request_once. REQUIRES: mode not null.
int svc_request_mode(const std::int32_t* mode, const char* request);

// Reads the 6-character status field at the start of a browse reply of
// `length` bytes into *status. False when the reply is shorter than the
// field or the field holds no number within int32_t.
[[nodiscard]] bool read_status_field(const char* reply, int length, std::int32_t* status);

// Sends "<cmd=psql STATEMENT>" on the connection of *mode. On success sets
// *status to the reply's status field and returns the data after it; on
// failure sets *status to -1 (or the server's negative status), logs the
// code, "CALLER()"-style `where` and the error text, and returns the reply
// buffer with the error text.
const char* painter_sql(const std::int32_t* mode, const char* statement, const char* where, std::int32_t* status);

// For a diagnostic record reply of *length bytes: reads the 5-digit length
// at its start, copies the TAB-separated words after that length into the
// calling thread's input-token texts (at most 32 words, each cut to the
// token's size), cuts the reply at its length and sets *length. A reply
// whose leading length is missing or beyond *length is left as it is.
void split_reply_words(char* reply, std::int32_t* length);

/*
 * Carries a text request to the server over TCP and leaves the answer in one static buffer, which
 * connect, send and receive errors also go to, so each call overwrites what the last one left. The
 * two request functions share the same length check, send retry and receive step, and differ in
 * whether the socket is a local one or the kept one. painter_sql and split_reply_words then take a
 * reply apart in place, so the pointers they work with are good only until the next request.
 */
#include "server/client_transport.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/tcp_client.h"
#include "matching/thread_record.h"
#include "platform/net.h"
#include "server/client_address.h"

namespace {

constexpr int kSendWaitUs = 500000;
constexpr int kRecvWaitSec = 5;
constexpr std::size_t kStatusFieldSize = 6;
constexpr std::size_t kReplyLengthDigits = 5;

char reply_buffer[kClientReplySize];
int kept_socket = -1;
bool diagnostic_flag = false;

bool refuse_long(const char* request) {
  const std::size_t length = std::strlen(request);
  // A request of exactly 1024 characters still passes; 1025 is refused, with the message left
  // where a reply would be.
  if (length <= static_cast<std::size_t>(kClientRequestMax)) return false;
  std::snprintf(reply_buffer, sizeof reply_buffer, "request too int (%zu) - max (%d)", length, kClientRequestMax);
  return true;
}

int connect_server() {
  return TcpClient(client_host_text(), client_port_text(), reply_buffer, sizeof reply_buffer, nullptr);
}

// Sends on *fd (connecting first when it is -1); a failed send closes, connects
// again and sends once more. On failure *fd is closed and -1.
bool send_with_retry(int* fd, const char* request) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (*fd < 0) *fd = connect_server();
    // A failed connect ends the call at once, even on the first pass; only a failed send earns the
    // second attempt.
    if (*fd < 0) return false;
    if (TcpClientSend(*fd, kSendWaitUs, 0, request, reply_buffer, sizeof reply_buffer) >= 0) return true;
    platform::close_socket(*fd);
    *fd = -1;
  }
  return false;
}

// The length is counted up to the first NUL in the buffer, and -1 means the receive itself failed.
int receive_reply(int fd, bool* closed_before_reply = nullptr) {
  if (TcpClientRecv(fd, 0, kRecvWaitSec, reply_buffer, sizeof reply_buffer, closed_before_reply) != 0) return -1;
  return static_cast<int>(std::strlen(reply_buffer));
}

}  // namespace

std::string format_request(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy taken beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The extra byte is the string's own terminator slot, where vsnprintf writes its NUL; a format
  // error (n negative) gives an empty text.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

char* client_reply() { return reply_buffer; }
int client_kept_socket() { return kept_socket; }

void client_close_kept() {
  platform::close_socket(kept_socket);
  kept_socket = -1;
}

void client_keep_socket(int fd) {
  // Passing the socket already kept must not close it, or the stored descriptor would be dead.
  if (fd != kept_socket) platform::close_socket(kept_socket);
  kept_socket = fd;
}

bool client_diagnostic() { return diagnostic_flag; }
void client_set_diagnostic(bool on) { diagnostic_flag = on; }

int svc_request_once(const char* request) {
  if (refuse_long(request)) return -1;
  int fd = -1;
  if (!send_with_retry(&fd, request)) return -1;
  const int length = receive_reply(fd);
  platform::close_socket(fd);
  return length;
}

int svc_request_kept(const char* request) {
  if (refuse_long(request)) return -1;
  // Between requests the server sends nothing: a kept socket that is readable
  // now was closed by the server (a connection that is not persistent ends
  // after its reply), so it is replaced by a new connection.
  if (kept_socket >= 0 && platform::wait_socket(kept_socket, platform::socket_wait::readable, 0) != 0) {
    client_close_kept();
  }
  // Taken before sending, because send_with_retry fills kept_socket and a new connection would
  // then look like a reused one.
  const bool reused = kept_socket >= 0;
  if (!send_with_retry(&kept_socket, request)) return -1;
  bool closed_before_reply = false;
  int length = receive_reply(kept_socket, &closed_before_reply);
  // The server ends a connection that is not persistent shortly after its
  // reply; a request sent on it in between is closed unanswered, never
  // served, so it goes once more on a new connection.
  if (length < 0 && reused && closed_before_reply) {
    client_close_kept();
    if (!send_with_retry(&kept_socket, request)) return -1;
    // No closed flag is asked for here, so an unanswered request is repeated only once by this
    // path.
    length = receive_reply(kept_socket);
  }
  if (length < 0) client_close_kept();
  return length;
}

int svc_request_mode(const std::int32_t* mode, const char* request) {
  return *mode == kKeptConnectionMode ? svc_request_kept(request) : svc_request_once(request);
}

bool read_status_field(const char* reply, int length, std::int32_t* status) {
  if (length < static_cast<int>(kStatusFieldSize)) return false;
  // The seventh byte stays zero, so strtol stops within the field even when digits follow it in
  // the data.
  char field[kStatusFieldSize + 1] = {};
  std::memcpy(field, reply, kStatusFieldSize);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(field, &end, 10);
  // Padding may stand on either side of the number: "    12" and "12    " both give 12, while six
  // blanks or "12a   " are refused.
  if (end == field || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  *status = static_cast<std::int32_t>(value);
  return true;
}

const char* painter_sql(const std::int32_t* mode, const char* statement, const char* where, std::int32_t* status) {
  // The wrapper takes 11 characters, so a statement longer than 1013 is refused by the request
  // length check.
  const std::string request = std::string("<cmd=psql ") + statement + ">";
  const int length = svc_request_mode(mode, request.c_str());
  // Starting at -1 makes an unreadable status field end as failure -1, while a reply starting "
  // -5" reports -5.
  std::int32_t field = -1;
  if (length >= 0 && read_status_field(reply_buffer, length, &field) && field >= 0) {
    *status = field;
    return reply_buffer + kStatusFieldSize;
  }
  *status = length < 0 ? -1 : (field < 0 ? field : -1);
  (void)NUVLogErr(*status, where, "painter_sql service error", reply_buffer);
  return reply_buffer;
}

void split_reply_words(char* reply, std::int32_t* length) {
  const std::size_t have = std::strlen(reply);
  if (have < kReplyLengthDigits) return;
  std::size_t own = 0;
  for (std::size_t i = 0; i < kReplyLengthDigits; ++i) {
    if (reply[i] < '0' || reply[i] > '9') return;
    own = own * 10 + static_cast<std::size_t>(reply[i] - '0');
  }
  // The length counts from the start of the reply, its five digits included: "00009ABCD" followed
  // by "one", a TAB and "two" has own 9, yields the tokens "one" and "two", and is cut to
  // "00009ABCD".
  if (own > have) return;
  thread_record* record = current_record();
  if (record != nullptr) {
    const char* p = reply + own;
    for (int token = 0; token < MAX_TOKENS && *p != '\0'; ++token) {
      const char* tab = std::strchr(p, '\t');
      const std::size_t word = tab != nullptr ? static_cast<std::size_t>(tab - p) : std::strlen(p);
      std::snprintf(record->tokens[token].text, TOKEN_TEXT_SIZE, "%.*s", static_cast<int>(word), p);
      p += word;
      // Two TABs in a row give an empty token; tokens past the last word keep their earlier text.
      if (*p == '\t') ++p;
    }
  }
  // Must come after the copying, since this NUL lands on the first byte of the words.
  reply[own] = '\0';
  *length = static_cast<std::int32_t>(own);
}

#include "apiclient/ztapix_transport.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/tcp_client.h"
#include "platform/net.h"

namespace {

constexpr int kFirstSendWaitUs = 50000;
constexpr int kRetrySendWaitUs = 500000;
constexpr int kRecvWaitSec = 5;
constexpr int kStatusWaitSec = 1;
// Room for a whole ping or status answer; the caller gets its first 255
// characters.
constexpr std::size_t kShortExchangeSize = 4096;

char host_text[kZtapixHostMax + 1] = "localhost";
char port_text[kZtapixPortField] = "7500";
std::uint8_t keep_open = 0;
int kept_socket = -1;
// A failed exchange on the kept connection: a late reply may still come on
// it, so it is closed and every request fails until the flag is set again.
bool kept_failed = false;
constexpr const char* kKeptFailedText = "ERROR: the kept connection failed; set the keep-open flag again";

// Ends the kept connection after a failure.
void fail_kept(int fd) {
  platform::close_socket(fd);
  kept_socket = -1;
  kept_failed = true;
}

int connect_server(char* msg, std::size_t cap) { return TcpClient(host_text, port_text, msg, cap, nullptr); }

// Reads a whole number that fills text from its start to `end` (or to the
// first character that is no digit when end is null); false when there is
// none or it is beyond INT_MAX.
bool read_count(const char* text, const char** end, long* value) {
  char* stop = nullptr;
  errno = 0;
  if (*text < '0' || *text > '9') return false;
  *value = std::strtol(text, &stop, 10);
  if (errno == ERANGE || *value > INT_MAX) return false;
  *end = stop;
  return true;
}

// One exchange on a connection of its own, the answer cut for the caller.
int short_exchange(char* reply, const char* request, int recv_sec) {
  char buffer[kShortExchangeSize];
  const int fd = connect_server(buffer, sizeof buffer);
  int rc = -1;
  if (fd >= 0 && TcpClientSend(fd, kRetrySendWaitUs, 0, request, buffer, sizeof buffer) >= 0 &&
      TcpClientRecv(fd, 0, recv_sec, buffer, sizeof buffer) == 0) {
    rc = 0;
  }
  platform::close_socket(fd);
  std::snprintf(reply, kZtapixShortReplySize, "%.255s", buffer);
  return rc;
}

}  // namespace

int ztapix_set_service(const char* host, const char* port) {
  if (host == nullptr || port == nullptr || host[0] == '\0' || std::strlen(host) > kZtapixHostMax) return -1;
  // A sign is no port, whatever its low 16 bits.
  if (port[0] == '\0' || port[0] == '-' || port[0] == '+' || std::strlen(port) >= kZtapixPortField) return -1;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(port, &end, 0);
  if (*end != '\0' || errno == ERANGE || (value & 0xffff) == 0) return -1;
  std::snprintf(host_text, sizeof host_text, "%s", host);
  std::snprintf(port_text, sizeof port_text, "%s", port);
  return 0;
}

const char* ztapix_host() { return host_text; }
const char* ztapix_port() { return port_text; }

void ztapix_set_keep_open(std::uint8_t flag) {
  if (keep_open != 0) {
    platform::close_socket(kept_socket);
    kept_socket = -1;
  }
  keep_open = flag;
  kept_failed = false;
}

bool ztapix_kept_open() { return kept_socket >= 0; }

int send_request(char* reply, std::size_t size, const char* request) {
  if (keep_open != 0 && kept_failed) {
    std::snprintf(reply, size, "%s", kKeptFailedText);
    return -1;
  }
  int fd = keep_open != 0 ? kept_socket : -1;
  if (fd < 0) fd = connect_server(reply, size);
  if (fd < 0) return -1;
  if (keep_open != 0) kept_socket = fd;
  if (TcpClientSend(fd, kFirstSendWaitUs, 0, request, reply, size) < 0) {
    if (keep_open != 0) {
      fail_kept(fd);
      return -1;
    }
    platform::close_socket(fd);
    fd = connect_server(reply, size);
    if (fd < 0) return -1;
    if (TcpClientSend(fd, kRetrySendWaitUs, 0, request, reply, size) < 0) {
      platform::close_socket(fd);
      return -1;
    }
  }
  const int rc = TcpClientRecv(fd, 0, kRecvWaitSec, reply, size);
  if (keep_open == 0) {
    platform::close_socket(fd);
  } else if (rc != 0) {
    fail_kept(fd);
  }
  return rc == 0 ? static_cast<int>(std::strlen(reply)) : -1;
}

int ztapix_ping(char* reply) { return short_exchange(reply, "<cmd=ping>", kRecvWaitSec); }

int ztapix_status(char* reply) { return short_exchange(reply, "<cmd=stat>", kStatusWaitSec); }

int free_persistent_slots(const char* status_text) {
  const char* pers = std::strstr(status_text, "PERS[");
  if (pers == nullptr) return 0;
  pers += 5;
  if (std::strncmp(pers, "NONE]", 5) == 0) return 0;
  const char* end = nullptr;
  long slots = 0;
  if (!read_count(pers, &end, &slots) || *end != ']') return -1;
  const char* used_at = std::strstr(end, "used=");
  if (used_at == nullptr) return 0;
  long used = 0;
  if (!read_count(used_at + 5, &end, &used) || used > slots) return -1;
  return static_cast<int>(slots - used);
}

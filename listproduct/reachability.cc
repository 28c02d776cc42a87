#include "listproduct/reachability.h"

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/tcp_client.h"
#include "listproduct/caller_text.h"
#include "platform/host_probe.h"
#include "platform/net.h"

namespace {

constexpr int kEchoTimeoutMs = 2500;
constexpr int kFirstSendWaitUs = 50000;
constexpr int kSecondSendWaitUs = 500000;
constexpr int kReplyWaitSeconds = 5;

std::string g_host = "localhost";
std::string g_port = "7500";
std::vector<char> g_reply;

// A whole C integer literal; false when anything follows it.
bool c_number(const char* text, long* value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtol(text, &end, 0);
  return errno == 0 && end != text && *end == '\0';
}

// Sends the request on fd within wait_us; false (fd closed, the error text
// in the reply buffer) when it could not.
bool send_request(int fd, const char* request, int wait_us) {
  if (TcpClientSend(fd, wait_us, 0, request, g_reply.data(), g_reply.size()) >= 0) return true;
  platform::close_socket(fd);
  return false;
}

int connect_target() { return TcpClient(g_host.c_str(), g_port.c_str(), g_reply.data(), g_reply.size(), nullptr); }

}  // namespace

int32_t orvxNet(const char* host, const char* port) {
  long value = 0;
  // A port above 65535 would reach another port than written (its low 16
  // bits), so only 1 to 65535 is taken.
  if (!c_number(port, &value) || value < 1 || value > 65535) return -1;
  const std::string h = caller_text(host);
  if (h.empty() || h.size() > kTargetHostMax) return -1;
  g_host = h;
  g_port = port;
  return 0;
}

int32_t orvxPing(void) {
  in_addr addr{};
  // A dotted address is taken as it is; a name is resolved (the default
  // target "localhost" is one).
  if (inet_pton(AF_INET, g_host.c_str(), &addr) != 1 && !platform::resolve_ipv4(g_host.c_str(), &addr)) return -1;
  char dotted[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &addr, dotted, sizeof dotted);
  const auto start = std::chrono::steady_clock::now();
  const int port = static_cast<int>(std::strtol(g_port.c_str(), nullptr, 0));  // checked by orvxNet
  if (!platform::probe_host(dotted, port, kEchoTimeoutMs).answered) return -1;
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

const char* orvxNetRqst(const char* request) {
  g_reply.assign(kNetReplySize, '\0');
  const char* text = request != nullptr ? request : "";
  int fd = connect_target();
  if (fd < 0) return g_reply.data();
  if (!send_request(fd, text, kFirstSendWaitUs)) {
    // One more connection and a longer wait; a second failure is final.
    fd = connect_target();
    if (fd < 0 || !send_request(fd, text, kSecondSendWaitUs)) return g_reply.data();
  }
  (void)TcpClientRecv(fd, 0, kReplyWaitSeconds, g_reply.data(), g_reply.size());  // error text on failure
  platform::close_socket(fd);
  return g_reply.data();
}

const char* orvxDecodeInitConflict(const char* reply, char* class_letter, char* text, int32_t* n1, int32_t* n2,
                                   int32_t* n3, int32_t* n4, int32_t* n5) {
  static constexpr const char* kCorrupt = "CORRUPT RESPONSE";
  const std::string r = caller_text(reply);
  const size_t tab = r.find('\t');
  if (r.empty() || tab == std::string::npos || tab == 0) return kCorrupt;
  if (class_letter != nullptr) {
    class_letter[0] = r[0];
    class_letter[1] = '\0';
  }
  if (text != nullptr) copy_bounded(text, std::string_view(r).substr(1, tab - 1), kInitConflictTextSize - 1);
  int32_t* outs[5] = {n1, n2, n3, n4, n5};
  long numbers[5] = {};
  const char* p = r.c_str() + tab + 1;
  for (int i = 0; i < 5; ++i) {
    char* end = nullptr;
    numbers[i] = std::strtol(p, &end, 0);
    if (end == p || (i < 4 && *end != '/')) return kCorrupt;
    p = end + 1;
  }
  for (int i = 0; i < 5; ++i) {
    if (outs[i] != nullptr) *outs[i] = static_cast<int32_t>(numbers[i]);
  }
  switch (r[0]) {
    case 'A': return "AUTHORIZATION";
    case 'P': return "PROJECTION";
    case 'Q': return "QUALITY";
    case 'S':
      if (numbers[4] == 0 && numbers[0] > 3) return "STALLED";
      return numbers[0] < 16 ? "SERVICE" : "STALLED";
    default: return "UNKNOWN";
  }
}

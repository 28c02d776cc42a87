/*
 * Decides whether a host answers, taking the first source that applies: the function set in this
 * process, the environment setting, then the network. The network probes share one resolved
 * address. The first ICMP socket that opens settles the result even when no reply comes, so TCP is
 * no second chance for a silent host. Each probe closes its socket before the verdict is returned.
 */
#include "platform/host_probe.h"

#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/fault.h"
#include "platform/net.h"

namespace platform {
namespace {

std::atomic<host_probe_fn> replacement{nullptr};

// The verdict of NUV_HOST_PROBE for host: 1 answer, 0 deaf, -1 not named.
int environment_verdict(std::string_view host) {
  const char* setting = std::getenv("NUV_HOST_PROBE");
  if (setting == nullptr) return -1;
  std::string_view rest(setting);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const size_t eq = entry.find('=');
    // In "hostA,*=answer" the bare hostA is passed over, and the host gets its verdict from "*".
    if (eq == std::string_view::npos) continue;
    const std::string_view name = entry.substr(0, eq);
    if (name == "*" || name == host) return entry.substr(eq + 1) == "answer" ? 1 : 0;
  }
  return -1;
}

// Sums big-endian 16-bit words, folds the carries back into the low half and complements the
// result. An odd last byte counts as the high half of a word. The packet of icmp_echo() gives
// 0x0800 + 0x4e56 + 0x0001 = 0x5657, so the checksum is 0xa9a8.
uint16_t icmp_checksum(const uint8_t* data, size_t len) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < len; i += 2) sum += uint32_t(data[i] << 8 | data[i + 1]);
  if (len % 2 != 0) sum += uint32_t(data[len - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return uint16_t(~sum);
}

// One echo request and its reply on an ICMP socket (datagram or raw).
// A raw socket hands over the IP header too and every ICMP message of the
// host, so replies are matched by their source, type and identifier.
bool icmp_echo(int fd, const sockaddr_in& to, bool raw, int timeout_ms) {
  constexpr uint16_t kIdent = 0x4e56;
  uint8_t packet[16] = {ICMP_ECHO, 0, 0, 0, kIdent >> 8, kIdent & 0xff, 0, 1};
  // The checksum field must still be zero while the sum is taken.
  const uint16_t sum = icmp_checksum(packet, sizeof packet);
  packet[2] = uint8_t(sum >> 8);
  packet[3] = uint8_t(sum & 0xff);
  if (::sendto(fd, packet, sizeof packet, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
    return false;
  }
  // Each slice is charged in full before the wait, so unrelated packets cannot keep the loop
  // going. A timeout of 120 ms gives slices of 50, 50 and 20.
  for (int waited = 0; waited < timeout_ms;) {
    const int slice = timeout_ms - waited < 50 ? timeout_ms - waited : 50;
    waited += slice;
    if (wait_socket(fd, socket_wait::readable, int64_t{slice} * 1000) <= 0) continue;
    uint8_t reply[128];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0 || from.sin_addr.s_addr != to.sin_addr.s_addr) continue;
    size_t off = 0;
    if (raw) {
      off = size_t(reply[0] & 0x0f) * 4;  // the IP header's own length
      // The 8 bytes of the ICMP header must have arrived before its identifier and type are read.
      if (n < ssize_t(off + 8)) continue;
      if (reply[off + 4] != (kIdent >> 8) || reply[off + 5] != (kIdent & 0xff)) continue;
    } else if (n < 8) {
      continue;  // the kernel sets and checks the identifier of a datagram socket
    }
    // On loopback a raw socket also receives the request itself, with the same identifier; the
    // type tells the reply apart.
    if (reply[off] == ICMP_ECHOREPLY) return true;
  }
  return false;
}

bool tcp_answers(const sockaddr_in& to, int timeout_ms) {
  const int fd = tcp_socket();
  if (fd < 0 || !set_nonblocking(fd)) {
    close_socket(fd);
    return false;
  }
  bool answered = connect_socket(fd, to) == 0 || errno == ECONNREFUSED;
  if (!answered && (errno == EINPROGRESS || errno == EAGAIN)) {
    // connect_wait() stores the socket's pending error in errno, so a refusal that comes later is
    // seen here.
    answered = connect_wait(fd, int64_t{timeout_ms} * 1000) == 1 || errno == ECONNREFUSED;
  }
  close_socket(fd);
  return answered;
}

int open_icmp(int type) {
  if (fault_fires(sys_op::socket)) return -1;
  return ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
}

}  // namespace

probe_result probe_host(const char* host, int tcp_port, int timeout_ms) noexcept {
  // Loaded once, so the pointer tested is the pointer called.
  if (const host_probe_fn fn = replacement.load()) return {fn(host), probe_method::replaced};
  if (const int verdict = environment_verdict(host); verdict >= 0) return {verdict == 1, probe_method::replaced};
  sockaddr_in to{};
  to.sin_family = AF_INET;
  if (!resolve_ipv4(host, &to.sin_addr)) return {false, probe_method::icmp_datagram};
  if (const int fd = open_icmp(SOCK_DGRAM); fd >= 0) {
    const bool answered = icmp_echo(fd, to, false, timeout_ms);
    close_socket(fd);
    return {answered, probe_method::icmp_datagram};
  }
  if (const int fd = open_icmp(SOCK_RAW); fd >= 0) {
    const bool answered = icmp_echo(fd, to, true, timeout_ms);
    close_socket(fd);
    return {answered, probe_method::icmp_raw};
  }
  // ICMP has no ports; only the TCP try needs this.
  to.sin_port = htons(static_cast<uint16_t>(tcp_port));
  return {tcp_answers(to, timeout_ms), probe_method::tcp};
}

void set_host_probe(host_probe_fn fn) noexcept { replacement.store(fn); }

}  // namespace platform

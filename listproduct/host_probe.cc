/*
 * Measures the round trip of one ICMP echo and keeps the pointer through which callers reach the
 * probe in use. That pointer starts at a static default object and is never null, so
 * current_host_probe can dereference it unchecked.
 */
#include "listproduct/host_probe.h"

#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// One echo over an unprivileged ICMP datagram socket: the kernel fills the
// identifier and the checksum, and hands back only our own replies.
class datagram_echo_probe : public host_probe {
 public:
  // Opens a socket for this call alone. A reply within the first millisecond gives 0, so only a
  // negative result means failure.
  int echo_ms(const in_addr& addr, const char* payload, int timeout_ms) override {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return -1;
    unsigned char packet[64] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.sequence = htons(1);
    // A long payload is cut to fit the packet: 64 bytes less the 8-byte ICMP header leaves 56.
    const size_t payload_size = std::strlen(payload) < sizeof packet - sizeof header ? std::strlen(payload)
                                                                                     : sizeof packet - sizeof header;
    std::memcpy(packet, &header, sizeof header);
    std::memcpy(packet + sizeof header, payload, payload_size);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = addr;
    const auto start = std::chrono::steady_clock::now();
    int result = -1;
    if (::sendto(fd, packet, sizeof header + payload_size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) {
      // One deadline covers all rounds of the loop, so packets that are not echo replies cannot
      // prolong the wait.
      const auto deadline = start + std::chrono::milliseconds(timeout_ms);
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The remainder is cut to whole milliseconds, so less than 1 ms left ends the wait, as
        // does a poll error.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        unsigned char reply[128];
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        if (n >= static_cast<ssize_t>(sizeof(icmphdr)) && reply[0] == ICMP_ECHOREPLY) {
          result = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
          break;
        }
      }
    }
    ::close(fd);
    return result;
  }
};

datagram_echo_probe g_default_probe;
host_probe* g_probe = &g_default_probe;

}  // namespace

host_probe& current_host_probe() { return *g_probe; }

// Only the pointer is stored; ownership stays with the caller.
void install_host_probe(host_probe* probe) { g_probe = probe != nullptr ? probe : &g_default_probe; }

// Host probe: does a host answer on the network at all?
//
// The real probe sends one ICMP echo request on an unprivileged ICMP
// datagram socket and waits for the echo reply; when the system refuses that
// socket it uses a raw ICMP socket. When neither may be opened it tries a
// TCP connection to the given port, where an accepted or a refused
// connection both count as the host answering (only a silence does not).
//
// Tests replace the probe in two ways:
//   - in this process, with set_host_probe();
//   - in a program they start, with the environment variable NUV_HOST_PROBE:
//     comma-separated entries HOST=answer or HOST=deaf, HOST "*" standing for
//     any host. The first entry naming the host decides; a host named by no
//     entry gets the real probe. Example: "hostA=deaf,*=answer".
//
// Fault injection: opening the probe's socket counts as sys_op::socket.
//
// Thread-safety: probe_host may be called from any thread;
// set_host_probe only while no probe runs.
#pragma once

#include <cstdint>

namespace platform {

enum class probe_method {
  replaced,  // answered by the test's replacement
  icmp_datagram,
  icmp_raw,
  tcp,       // neither ICMP socket could be opened
};

struct probe_result {
  bool answered = false;
  probe_method method = probe_method::replaced;
};

// Probes host (a name or dotted address), waiting up to timeout_ms for the
// answer; tcp_port is the port of the TCP fallback. A host that does not
// resolve does not answer.
probe_result probe_host(const char* host, int tcp_port, int timeout_ms) noexcept;

// Replaces the probe of this process (nullptr: the real one again).
using host_probe_fn = bool (*)(const char* host);
void set_host_probe(host_probe_fn fn) noexcept;

}  // namespace platform

// The seam through which orvxPing asks whether a host answers: one echo
// request to an IPv4 address and the round trip time. The default probe
// uses an unprivileged ICMP datagram socket; the platform layer's probe is
// meant to take its place behind the same interface, and tests may install
// their own.
//
// Thread-safety: install a probe before the exports run; one caller at a time.
#pragma once

#include <netinet/in.h>

class host_probe {
 public:
  virtual ~host_probe() = default;
  // Sends one echo request carrying `payload` to addr and waits at most
  // timeout_ms for the reply. Returns the round trip in milliseconds, or -1
  // when no reply came (or no echo could be sent).
  virtual int echo_ms(const in_addr& addr, const char* payload, int timeout_ms) = 0;
};

// The probe in use (the default one unless another was installed).
host_probe& current_host_probe();

// Installs a probe (nullptr: the default one again). The caller keeps it
// alive while it is installed.
void install_host_probe(host_probe* probe);

#include "server/client_address.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The port text is taken only when it is a number, and SVC_PORT holds at
// most 5 characters; the room is for a caller that passes more.
char host_text[kClientHostLimit + 1] = "localhost";
char port_text[16] = "7500";

// The low 16 bits of `text` read as a C integer literal (decimal, 0x
// hexadecimal or 0 octal, as the client's connect reads it), or -1 when it
// is none.
long low_port_bits(const char* text) {
  if (text == nullptr || text[0] < '0' || text[0] > '9' || std::strlen(text) >= sizeof port_text) return -1;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(text, &end, 0);
  if (*end != '\0' || errno == ERANGE) return -1;
  return static_cast<long>(n & 0xffff);
}

}  // namespace

const char* client_host_text() { return host_text; }
const char* client_port_text() { return port_text; }

bool set_client_address(const char* svc_host, const char* svc_port) {
  if (svc_host == nullptr || std::strlen(svc_host) > kClientHostLimit || low_port_bits(svc_port) <= 0) return false;
  std::snprintf(host_text, sizeof host_text, "%s", svc_host);
  std::snprintf(port_text, sizeof port_text, "%s", svc_port);
  return true;
}

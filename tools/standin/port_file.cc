/*
 * Binds and listens before publishing the port, so whoever finds the new file can already connect;
 * port 0 in the zeroed address lets the system choose, and the same struct then receives the
 * actual number.
 */
#include <arpa/inet.h>

#include <cstdio>
#include <string>

#include "platform/net.h"
#include "tools/standin/modes.h"

int listen_with_port_file(const std::string& port_file, int backlog) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int listener = platform::tcp_listen(addr, backlog);
  if (listener < 0 || !platform::local_address(listener, &addr)) return -1;
  const std::string temporary = port_file + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "w");
  if (f == nullptr) return -1;
  const bool written = std::fprintf(f, "%d\n", ntohs(addr.sin_port)) > 0;
  // Closing flushes the buffered text, so a full disk may show only here, before the rename.
  if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), port_file.c_str()) != 0) return -1;
  return listener;
}

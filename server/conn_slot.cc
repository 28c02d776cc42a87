#include "server/conn_slot.h"

#include <arpa/inet.h>

#include <cstring>

bool peer_is_loopback(const conn_slot& slot) {
  // The peer text is set by the accept; a slot whose text is not a whole
  // dotted address (none yet, or cut) is no loopback peer.
  const std::size_t length = strnlen(slot.peer, sizeof slot.peer);
  if (length == sizeof slot.peer) return false;
  in_addr address{};
  if (inet_pton(AF_INET, slot.peer, &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

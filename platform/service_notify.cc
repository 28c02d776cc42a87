/*
 * Takes the socket name from the environment, builds a Unix datagram address from it and sends one
 * message through a socket that lives only for the call.
 */
#include "platform/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform {

int notify_service_ready() {
  const char* name = std::getenv("NOTIFY_SOCKET");
  if (name == nullptr || name[0] == '\0') return 0;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::strlen(name);
  if (length >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, name, length);
  // An abstract socket name is written with '@' for its leading NUL.
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
  const int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  constexpr char kReady[] = "READY=1";
  // The length counts the name's bytes and no trailing NUL. An abstract name is compared over its
  // full length, so one byte more would address a different socket.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const ssize_t sent = sendto(s, kReady, sizeof kReady - 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), size);
  close(s);
  return sent == static_cast<ssize_t>(sizeof kReady - 1) ? 1 : -1;
}

}  // namespace platform

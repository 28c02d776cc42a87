// The readiness datagram reaches the socket NOTIFY_SOCKET names, a path or
// an abstract name; without the variable nothing is sent.
#include "platform/service_notify.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A datagram socket bound to `name` ('@' first: abstract).
int bound_socket(const std::string& name) {
  const int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  if (name[0] == '@') address.sun_path[0] = '\0';
  // The size must be computed as the sender computes it, without a trailing NUL, or the abstract
  // names would differ and the datagram would not arrive.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), size), 0) << std::strerror(errno);
  return s;
}

// Does not wait: when nothing is queued it returns an empty string, so a lost datagram fails the
// comparison instead of hanging the test.
std::string received(int s) {
  char buffer[64] = {};
  const ssize_t n = recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(ServiceNotify, SendsReadyToThePathOrAbstractName) {
  // The process id keeps test processes that run at the same time off each other's sockets.
  const std::string names[] = {"/tmp/nuv-notify-" + std::to_string(getpid()),
                               "@nuv-notify-" + std::to_string(getpid())};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // bind fails on a path that already exists, such as one left by an aborted run.
    unlink(name.c_str());
    const int s = bound_socket(name);
    setenv("NOTIFY_SOCKET", name.c_str(), 1);
    EXPECT_EQ(platform::notify_service_ready(), 1);
    EXPECT_EQ(received(s), "READY=1");
    close(s);
    if (name[0] == '/') unlink(name.c_str());
  }
  unsetenv("NOTIFY_SOCKET");
}

TEST(ServiceNotify, WithoutAServiceManagerNothingIsSent) {
  unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(platform::notify_service_ready(), 0);
  // Here the variable is set but no socket exists at the path, so the result is -1 and not 0.
  setenv("NOTIFY_SOCKET", "/nonexistent/nuv-notify", 1);
  EXPECT_EQ(platform::notify_service_ready(), -1);
  unsetenv("NOTIFY_SOCKET");
}

}  // namespace

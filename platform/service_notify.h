// Tells the service manager that a service is ready (systemd's notify
// protocol): one datagram "READY=1" to the socket named by the environment
// variable NOTIFY_SOCKET (a path, or an abstract name after '@').
//
// Thread-safety: any thread; keeps no state.
#pragma once

namespace platform {

// Sends "READY=1". Returns 1 when it was sent, 0 when no service manager
// asked for it (NOTIFY_SOCKET unset or empty), -1 when sending failed.
int notify_service_ready();

}  // namespace platform

// The host and port texts of the address server that the engine library's
// client functions connect to: "localhost" and "7500" until Svc takes the
// configured SVC_HOST and SVC_PORT, which it also listens on, or the front
// end sets them (NUVService).
//
// Thread-safety: Svc sets the texts on its thread before any server thread
// runs; afterwards only the client functions' one caller changes them.
#pragma once

#include <cstddef>

// Longest host text kept.
constexpr std::size_t kClientHostLimit = 256;

const char* client_host_text();
const char* client_port_text();

// Takes svc_host and svc_port as the texts when svc_port is a C integer
// literal (decimal, 0x hexadecimal, 0 octal) whose low 16 bits are not 0
// and svc_host has at most kClientHostLimit characters; otherwise the texts
// stay as they are.
// Returns whether it took them.
bool set_client_address(const char* svc_host, const char* svc_port);

// The server connection of the client library ztapix: the server's host and
// port, the keep-open flag with its kept socket, and the three exchanges
// (address request, ping, status).
//
// State, one per process, for one caller at a time (nothing is locked):
//   | field      | default     | set by                                   |
//   |------------|-------------|------------------------------------------|
//   | host       | "localhost" | ztapix_set_service (at most 256 chars)   |
//   | port       | "7500"      | ztapix_set_service (8-byte field)        |
//   | keep-open  | 0           | ztapix_set_keep_open                     |
//   | kept socket| -1          | send_request while keep-open is set      |
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kZtapixHostMax = 256;
constexpr std::size_t kZtapixPortField = 8;  // 7 characters and the NUL
// What ping and status copy into the caller's reply out, NUL included.
constexpr std::size_t kZtapixShortReplySize = 256;

// Stores host and port when the port is a C integer literal (nothing after
// it) that fits its field and whose low 16 bits are not 0, and the host is
// not empty and at most 256 characters. Returns 0, or -1 with nothing
// stored.
int ztapix_set_service(const char* host, const char* port);
const char* ztapix_host();
const char* ztapix_port();

// Sets the keep-open flag; when it was set before, the kept connection is
// closed first.
void ztapix_set_keep_open(std::uint8_t flag);
bool ztapix_kept_open();

// Sends request and reads the reply up to "<<FIN>>" into reply (size
// bytes, at least 8), on the kept connection when the keep-open flag is set
// (made when there is none), else on a connection of its own. A failed send
// is retried once on a new connection. A failed send or receive on the kept
// connection closes it (a late reply must never answer a later request),
// and every request then fails until the flag is set again. Returns the
// reply length, or -1 with the TCP routines' error text (or that of the
// failed kept connection) in reply.
int send_request(char* reply, std::size_t size, const char* request);

// "<cmd=ping>" and "<cmd=stat>" on a connection of their own; the answer
// (cut to kZtapixShortReplySize - 1 characters) or the error text goes to
// reply (kZtapixShortReplySize bytes). Return 0, or -1.
int ztapix_ping(char* reply);
int ztapix_status(char* reply);

// The free persistent slots of a status text: 0 for "PERS[NONE]:" and for
// a text without "PERS[" or without "used=" after it, the slot count less
// the number after "used=" when both are present and sound, else -1.
int free_persistent_slots(const char* status_text);

// The parts of the server that its start, stop and request handling call
// through hooks: the reply writers, the PS Form 3553 counters, the cache
// report, the peer check of stop and the command table. Svc runs with
// default_svc_parts(), the server's own (server_parts.h); tests run the
// same core with parts of their own.
//
// A null hook is skipped (a peer check: every peer may stop the server).
//
// Thread-safety: run_svc copies the parts into the server state before any
// server thread runs; they are only read afterwards.
#pragma once

#include <span>

#include "server/commands.h"

struct conn_slot;

struct svc_parts {
  void (*install_reply_writers)() = nullptr;  // at start, after the engine's start
  int (*read_counters)() = nullptr;           // at start: 0, or a negative code (Svc -3)
  void (*count_request)() = nullptr;          // after an address request was answered
  int (*save_counters)() = nullptr;           // at stop, once, after the pool threads ended
  int (*cache_report)() = nullptr;            // before "Ready to accept requests" and at the end
  bool (*peer_may_stop)(const conn_slot& slot) = nullptr;  // whether the stop command is served
  std::span<const server_command> commands;   // the command table: constant data that outlives the run
};

// The server's own parts.
svc_parts default_svc_parts();

// The server entry with the given parts: Svc (svc.h) is run_svc with
// default_svc_parts(). Same arguments and results as Svc.
int run_svc(const svc_parts& parts, const char* config_path, char* step, char* message);

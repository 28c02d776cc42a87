// Svc with the server's own parts.
#include "server/conn_slot.h"
#include "server/reply_forms.h"
#include "server/server_parts.h"
#include "server/svc.h"
#include "server/svc_parts.h"

// Sets every hook, so run_svc skips none of its optional steps. With peer_is_loopback in place,
// the stop command is served only to peers that this check accepts.
svc_parts default_svc_parts() {
  svc_parts parts;
  parts.install_reply_writers = &install_server_reply_writers;
  parts.read_counters = &server_read_counters;
  parts.count_request = &server_count_request;
  parts.save_counters = &server_save_counters;
  parts.cache_report = &server_cache_report;
  parts.peer_may_stop = &peer_is_loopback;
  parts.commands = server_commands();
  return parts;
}

// Blocks until the server stops or its start fails.
int Svc(const char* config_path, char* step, char* message) {
  return run_svc(default_svc_parts(), config_path, step, message);
}

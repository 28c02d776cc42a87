// The process-wide state of the address server: the listen socket, the
// stop and accepting flags, the two slot arrays, the settings the serving
// threads read, and the global PS Form 3553 counter set.
//
// One server runs per process at a time (one Svc call serves once). Svc
// sets the state up on its thread before any other server thread runs and
// takes it down after they ended; in between, the flags and counters are
// atomic and the arrays do not change size. The state is a namespace-scope
// object, so a signal handler may reach its atomics (SvcStop).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/conn_slot.h"
#include "server/tcp_server.h"
#include "common/ps3553_counts.h"
#include "server/svc_parts.h"

// Where the server of the process is in its life.
enum server_phase : int {
  PHASE_IDLE = 0,      // no Svc has run
  PHASE_STARTING = 1,  // Svc's start steps
  PHASE_SERVING = 2,   // ready to accept requests
  PHASE_STOPPING = 3,  // the stop sequence runs
  PHASE_STOPPED = 4,   // Svc returned (or its start failed)
};

struct server_state {
  std::atomic<int> listen_socket{-1};
  std::atomic<bool> accepting{false};
  std::atomic<bool> stop{false};
  // Pool slots: POOL_THREADS of them, or one in single mode (pool_threads 0).
  std::vector<std::unique_ptr<conn_slot>> pool;
  std::vector<std::unique_ptr<conn_slot>> pers;  // PERS_THREADS slots
  int pool_threads = 0;    // POOL_THREADS
  int pers_threads = 0;    // PERS_THREADS
  int pers_timeout = 600;  // PERS_TIMEOUT, seconds
  int idle_limit = 75;     // persistent idle limit in ticks
  int peer_slots = 1;      // persistent and burst slots one peer may hold (PEER_SLOTS)
  int request_deadline = 30;  // seconds a burst message may take from its first byte (REQ_DEADLINE)
  int service_mask = 8;    // SVC_ENABLE (with the batch bit once started)
  std::string config_path;  // the configuration file Svc read
  ps3553_counts counters;   // the global set

  std::atomic<int> phase{PHASE_IDLE};
  // The parts the run uses: set by begin_server_run before the phase
  // (stored with release order) leaves PHASE_IDLE; PanicStop reads them only
  // after that.
  svc_parts parts;
  std::atomic<bool> counters_loaded{false};  // read_3553 succeeded
  std::atomic<bool> counters_saved{false};   // claimed by the one save of the run
  // Held by a stop while it saves the counters and releases the slots, so
  // that a panic stop and the normal stop never go through them at once.
  std::mutex stop_mutex;
  // Bytes the server allocated itself (slots and their reply buffers): the
  // "svc" count of the cache report.
  std::atomic<long long> svc_memory{0};
  // Connections accepted and waiting for their first request; used by the
  // thread that holds the listen role, closed by the stop.
  first_request_queue waiting;
  // The pool index that the last hand-off woke; written by the leader.
  std::atomic<int> last_woken{0};
  // The wake pipe (platform/wake_pipe.h) that cuts the accepting thread's
  // wait short (SvcStop). Opened by the first Svc of the process and never
  // closed, so a signal handler can always write to it; -1 before.
  std::atomic<int> wake_read{-1};
  std::atomic<int> wake_write{-1};
};

// The server of this process.
server_state& the_server();

// Sets the state up for a new run of Svc: every per-run field back to its
// start value (the slots released, the flags cleared, the phase
// PHASE_STARTING), the parts and configuration path stored, the wake pipe
// opened once and emptied. REQUIRES: no server thread of an earlier run is
// alive.
void begin_server_run(const svc_parts& parts, const char* config_path);

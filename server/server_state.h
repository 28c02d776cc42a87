// The process-wide state of the address server: the listen socket, the
// stop and accepting flags, the two slot arrays, the settings the serving
// threads read, and the global PS Form 3553 counter set.
//
// One server runs per process (one Svc call serves once). Svc sets the
// state up on its thread before any other server thread runs and takes it
// down after they ended; in between, the flags and counters are atomic and
// the arrays do not change size.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/conn_slot.h"
#include "server/ps3553_counts.h"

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
  int service_mask = 8;    // SVC_ENABLE (with the batch bit once started)
  std::string config_path;  // the configuration file Svc read
  ps3553_counts counters;   // the global set
};

// The server of this process.
server_state& the_server();

/*
 * Creates the server's connection slots at start and takes them down at the stop. thread_init
 * fills the pool and persistent lists in the shared server state. stop_accepting raises the stop
 * flag and wakes the accepting thread, and thread_shutdown then ends the threads before it
 * releases the slots they use. The counters are saved under a mutex that a normal and a panic stop
 * share.
 */
#include "server/slots.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <thread>

#include "common/config.h"
#include "common/log.h"
#include "platform/fault.h"
#include "platform/net.h"
#include "platform/wake_pipe.h"
#include "server/server_state.h"
#include "server/persistent.h"
#include "server/serving.h"

namespace {

// Pause between two looks at a busy slot while the stop waits for its request.
constexpr auto kBusyPoll = std::chrono::milliseconds(1);

// The persistent idle limit in 100 ms ticks.
int idle_limit_ticks(int pers_timeout) { return pers_timeout < 15 ? pers_timeout * 5 : 75; }

template <typename T>
T* allocate() {
  // An injected fault gives null just as a failed allocation does, so callers need one check for
  // both.
  if (platform::fault_fires(platform::sys_op::alloc)) return nullptr;
  return new (std::nothrow) T();
}

// Returns false at the first failed allocation; the slots made so far stay in the list and in
// svc_memory.
bool make_slots(server_state& server, std::vector<std::unique_ptr<conn_slot>>& slots, int count) {
  try {
    // With the room reserved, emplace_back below cannot reallocate and throw while the new slot is
    // still held by a raw pointer.
    slots.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    conn_slot* slot = allocate<conn_slot>();
    if (slot == nullptr) return false;
    slot->index = i;
    slots.emplace_back(slot);
    server.svc_memory += static_cast<long long>(sizeof(conn_slot));
  }
  return true;
}

// Starts at index 1 because pool thread 0 is the calling thread, which cannot join itself.
void stop_pool_threads(server_state& server) {
  NUVLog("Stopping pool threads", nullptr, nullptr);
  // One deadline for the whole pool: if thread 1 uses up 8 of the 10 seconds, the others share the
  // remaining 2.
  const auto deadline = std::chrono::steady_clock::now() + kFinishBound;
  for (int i = 1; i < static_cast<int>(server.pool.size()); ++i) {
    conn_slot& slot = *server.pool[i];
    if (!slot.thread_started) continue;
    while (slot.state.load() == SLOT_BUSY && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kBusyPoll);
    }
    if (slot.state.load() == SLOT_BUSY) {
      char text[96];
      std::snprintf(text, sizeof text, "ERROR: thread_shutdown.timeout thread=%d done-status=%d\n", i,
                    slot.state.load());
      NUVLogErr(-1, "thread_shutdown()", text, nullptr);
    }
    // A thread still busy after the deadline is asked to stop too; the join below then waits for
    // its request to end. A free slot's thread has already ended and needs only the join.
    if (slot.state.load() != SLOT_FREE) request_thread_stop(slot);
  }
  NUVLog("Verify pool shutdown", nullptr, nullptr);
  for (int i = 1; i < static_cast<int>(server.pool.size()); ++i) {
    conn_slot& slot = *server.pool[i];
    if (!slot.thread_started) continue;
    if (pthread_join(slot.thread, nullptr) != 0) {
      NUVLogErr(-1, "thread_shutdown()", "ERROR: thread_shutdown.pthread_join()", nullptr);
    }
    slot.thread_started = false;
  }
}

// The loaded check comes before the exchange, so a stop during the start does not use up the one
// save.
void save_counters_once(server_state& server) {
  if (!server.counters_loaded.load() || server.parts.save_counters == nullptr) return;
  if (server.counters_saved.exchange(true)) return;
  (void)server.parts.save_counters();
}

void release_slots(server_state& server) {
  // The calling thread's current slot is pool slot 0, which is about to be freed.
  set_current_slot(nullptr);
  for (const auto& slot : server.pool) {
    if (slot->match) server.svc_memory -= static_cast<long long>(sizeof(match_slot));
  }
  // Must run before the lists are cleared, since it takes the slot count from their sizes.
  server.svc_memory -= static_cast<long long>((server.pool.size() + server.pers.size()) * sizeof(conn_slot));
  server.pool.clear();
  server.pers.clear();
}

}  // namespace

// Without a PEER_SLOTS setting, 9 persistent threads give a peer limit of 4, and 0 or 1 gives 1.
int thread_init() {
  server_state& server = the_server();
  server.pool_threads = nuv_config.POOL_THREADS;
  server.pers_threads = nuv_config.PERS_THREADS;
  server.pers_timeout = nuv_config.PERS_TIMEOUT;
  server.request_deadline = nuv_config.REQ_DEADLINE;
  // One peer may hold half of the slots unless the setting says otherwise,
  // so that one client never starves the others.
  server.peer_slots =
      nuv_config.PEER_SLOTS > 0 ? nuv_config.PEER_SLOTS : std::max(1, nuv_config.PERS_THREADS / 2);
  if (server.pool_threads > 0) NUVLogMultiThread();
  // At least one slot even without a pool, because the single loop serves on slot 0.
  if (!make_slots(server, server.pool, std::max(server.pool_threads, 1))) {
    NUVLogErr(-1, "thread_init()", "ERROR: pool_threads malloc()", nullptr);
    return -1;
  }
  for (const auto& slot : server.pool) {
    slot->match.reset(allocate<match_slot>());
    if (!slot->match) {
      char text[32];
      std::snprintf(text, sizeof text, "mem_request=%zu", REPLY_BUFFER_SIZE);
      NUVLogErr(-2, "thread_init()", "MISC_MALLOC()", text);
      return -2;
    }
    server.svc_memory += static_cast<long long>(sizeof(match_slot));
  }
  if (server.pers_threads > 0) {
    // A timeout of 10 gives 50 ticks (5 s); 15 and above stay at 75 ticks (7.5 s).
    server.idle_limit = idle_limit_ticks(server.pers_timeout);
    if (!make_slots(server, server.pers, server.pers_threads)) {
      NUVLogErr(-5, "thread_init()", "ERROR: pers_threads malloc()", nullptr);
      return -5;
    }
  }
  set_current_slot(server.pool[0].get());
  return 0;
}

void stop_accepting() {
  server_state& server = the_server();
  // Set before the wake-up, so the woken thread finds the flag already raised.
  server.stop.store(true);
  if (server.accepting.exchange(false)) NUVLog("No longer accepting requests", nullptr, nullptr);
  platform::signal_wake_pipe(server.wake_write.load());
}

void thread_shutdown(bool panic) {
  server_state& server = the_server();
  if (!panic) {
    // These waits run before the mutex is taken, so a panic stop need not wait for them to save
    // the counters.
    stop_pool_threads(server);
    // Closed only after the pool is joined, as its leader accepts on this socket. The exchange
    // leaves -1 behind, so the descriptor cannot be closed twice.
    platform::close_socket(server.listen_socket.exchange(-1));
    close_waiting(server.waiting);
    stop_connection_threads(server);
  }
  // One stop at a time: a panic stop that comes while the normal stop runs
  // saves or releases nothing the other one is still going through.
  std::lock_guard lock(server.stop_mutex);
  save_counters_once(server);
  if (!panic) release_slots(server);
}

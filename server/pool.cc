#include "server/serving.h"

#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/log.h"
#include "matching/thread_record.h"
#include "refdata/amsii_connect.h"
#include "server/conn_slot.h"
#include "server/server_state.h"

namespace {

constexpr auto kReadyPoll = std::chrono::milliseconds(1);

void set_state(conn_slot& slot, int state) {
  std::lock_guard lock(slot.mutex);
  slot.state.store(state);
}

// Waits until the slot's thread holds the listen role: its state is not
// idle (pool thread 0 at the start) or it was woken. False when the thread
// is to stop.
bool await_listen_role(conn_slot& slot) {
  std::unique_lock lock(slot.mutex);
  slot.condition.wait(lock, [&slot] { return slot.woken || slot.state.load() != SLOT_IDLE; });
  slot.woken = false;
  return slot.state.load() != SLOT_STOP;
}

// A stop request wins over busy: the thread finishes its request and ends.
void mark_busy(conn_slot& slot) {
  std::lock_guard lock(slot.mutex);
  if (slot.state.load() != SLOT_STOP) slot.state.store(SLOT_BUSY);
}

// After a request: idle again, and woken at once when the thread kept the
// listen role.
void finish_request(conn_slot& slot, bool keeps_listen_role) {
  std::lock_guard lock(slot.mutex);
  if (slot.state.load() != SLOT_BUSY) return;
  slot.state.store(SLOT_IDLE);
  slot.woken = keeps_listen_role;
}

// Wakes the next idle pool thread after the last woken one, once round the
// pool; false when none is idle.
bool hand_off(server_state& server, int leader) {
  int candidate = server.last_woken.load();
  for (int tried = 0; tried < server.pool_threads; ++tried) {
    candidate = (candidate + 1) % server.pool_threads;
    if (candidate == leader) continue;
    if (wakeup_thread(candidate) == 0) {
      server.last_woken.store(candidate);
      return true;
    }
  }
  return false;
}

void* pool_thread_main(void* index) {
  (void)PoolThread(static_cast<int>(reinterpret_cast<std::intptr_t>(index)));
  return nullptr;
}

// Pool thread 0 creates the other pool threads and waits until each waits
// for its turn. False (the stop flag set) when one cannot be created.
bool start_followers(server_state& server) {
  for (int i = 1; i < server.pool_threads; ++i) {
    conn_slot& slot = *server.pool[i];
    slot.state.store(SLOT_CREATING);
    if (pthread_create(&slot.thread, nullptr, &pool_thread_main, reinterpret_cast<void*>(std::intptr_t{i})) != 0) {
      NUVLogErr(-5, "PoolThread()", "ERROR: init.PTHREAD_CREATE()", nullptr);
      slot.state.store(SLOT_FREE);
      server.stop.store(true);
      return false;
    }
    slot.thread_started = true;
  }
  // Ready: past its creation (idle, or already ended when a stop came first).
  for (int i = 1; i < server.pool_threads; ++i) {
    while (server.pool[i]->state.load() == SLOT_CREATING) std::this_thread::sleep_for(kReadyPoll);
  }
  return true;
}

}  // namespace

int wakeup_thread(int index) {
  conn_slot& slot = *the_server().pool[index];
  std::lock_guard lock(slot.mutex);
  if (slot.state.load() != SLOT_IDLE || slot.woken) return -1;
  slot.woken = true;
  slot.condition.notify_one();
  return 0;
}

void request_thread_stop(conn_slot& slot) {
  std::lock_guard lock(slot.mutex);
  slot.state.store(SLOT_STOP);
  slot.woken = true;
  slot.condition.notify_one();
}

request_kind svc_accept(conn_slot& slot) { return accept_request(slot, AT_LEADER); }

int PoolThread(int index) {
  server_state& server = the_server();
  conn_slot& slot = *server.pool[index];
  slot.index = index;
  set_current_slot(&slot);
  if (index == 0) {
    if (!start_followers(server)) return 0;
  } else {
    // A failed connection is logged where it failed; the thread's
    // statements then fail and say so.
    (void)connect_ams_db_thread();
    set_state(slot, SLOT_IDLE);
  }
  while (!server.stop.load()) {
    if (!await_listen_role(slot)) break;
    const request_kind kind = svc_accept(slot);
    if (kind == REQUEST_STOP) break;
    mark_busy(slot);
    const bool handed_off = hand_off(server, index);
    serve_request(slot, kind);
    finish_request(slot, !handed_off);
  }
  if (index == 0) return 0;  // Svc's thread keeps its slot and connection for the stop
  // Thread 0 may be waiting for the listen role, which this thread held
  // (in accept, or kept between requests) when the stop came.
  request_thread_stop(*server.pool[0]);
  set_current_slot(nullptr);
  (void)close_ams_db();
  set_state(slot, SLOT_FREE);
  return 0;
}

// The connection slot of the address server: one per server thread or
// client connection. A slot holds the socket and the request of its
// connection, the engine's part (match_slot: the reply buffer and the
// request's lines) and its PS Form 3553 counters.
//
// Two arrays of slots exist (server_state.h): the pool slots, one per pool
// thread (one in single mode), and the persistent slots, shared by
// persistent and burst connections. A pool slot owns its match_slot from
// the start; a persistent slot gets one when a connection is granted and
// gives it back when the connection ends.
//
// Thread-safety: a slot is served by one thread at a time (the thread whose
// current slot it is). The state, the idle ticks and the counters are read
// by other threads (the leader, the status reply, the shutdown, the 3553
// command) and are atomic. The mutex and condition serve only the wake-up
// of a pool slot's thread; `woken` is the predicate of that wait and is
// written under the mutex.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "matching/match_slot.h"
#include "common/ps3553_counts.h"

// The longest request: one receive of at most this many bytes.
constexpr std::size_t REQUEST_MAX = 1024;
// Dotted IPv4 address of a peer, "%u.%u.%u.%u", and its NUL.
constexpr std::size_t PEER_TEXT_SIZE = 16;

struct burst_area;
// Frees a burst connection's buffers (burst_service.cc).
struct burst_area_deleter {
  void operator()(burst_area* area) const noexcept;
};

enum slot_kind : int {
  SLOT_POOL = 0,        // the socket is closed after each reply
  SLOT_PERSISTENT = 1,  // many requests on one socket
  SLOT_BURST = 2,       // the burst block exchange
};

enum slot_state : int {
  SLOT_FREE = 0,       // free, or its thread has ended
  SLOT_BUSY = 1,       // the thread serves a request
  SLOT_IDLE = 2,       // the thread waits on its condition
  SLOT_STOP = 3,       // stop requested
  SLOT_GRANTED = 4,    // a persistent or burst connection was given the slot; its thread is starting
  SLOT_CREATING = 99,  // pool thread being created
};

struct conn_slot {
  int socket = -1;                      // the connected client socket
  std::unique_ptr<match_slot> match;    // reply buffer and request lines; null for a free persistent slot
  int request_length = 0;               // bytes of the last request; 0 none, -1 receive error
  char request[REQUEST_MAX + 1] = {};   // the received request, NUL-terminated
  char peer[PEER_TEXT_SIZE] = {};       // dotted address of the client
  pthread_t thread{};                   // the thread that serves the slot
  bool thread_started = false;          // pool slots: `thread` was created and is to be joined
  std::mutex mutex;                     // pool slots: the wake-up of the slot's thread
  std::condition_variable condition;
  bool woken = false;                   // the wake-up predicate, under `mutex`
  ps3553_counts counters;               // this slot's PS Form 3553 counts
  int kind = SLOT_POOL;
  std::atomic<int> state{SLOT_FREE};
  int index = 0;                        // position in its array
  std::atomic<int> idle_ticks{0};       // persistent slots: empty 100 ms waits since the last request
  int order_id = 0;                     // burst slots: the order number of the burst command
  std::unique_ptr<burst_area, burst_area_deleter> burst;  // burst slots: the connection's buffers

  // The reply buffer (REPLY_BUFFER_SIZE bytes and REPLY_SPARE_BYTES to
  // spare). REQUIRES: match is set.
  char* reply() { return match->reply; }
};

// True when the slot's peer is a loopback address (127.0.0.0/8).
bool peer_is_loopback(const conn_slot& slot);

// The calling thread's current slot; null when it has none.
conn_slot* current_slot();
// Makes `slot` the calling thread's current slot (null: none) and binds
// its match_slot for the engine when it has one.
void set_current_slot(conn_slot* slot);

// The two ways the server serves: the single accept loop (POOL_THREADS 0)
// and the leader/follower pool.
//
// In the pool exactly one thread, the leader, accepts. Once it has a
// request that it must serve (an address request or a dispatcher command)
// it marks itself busy, wakes the next idle pool thread to take the listen
// role, and serves the request; when no pool thread is idle it serves the
// request itself and keeps the listen role, so a full pool never stops the
// server. The commands of the pool level (acceptor_commands.h) the leader
// answers without giving up the role.
//
// Pool slot states (conn_slot.h) and wake-ups: a pool thread waits on its
// slot's condition while its state is SLOT_IDLE and `woken` is not set.
// Every change of state that a wake-up depends on, and `woken` itself, is
// made under the slot's mutex, so a wake-up is neither lost (the predicate
// is checked before each wait) nor doubled (a slot already woken, or not
// idle, is not woken again).
//
//   | state          | thread                                         |
//   |----------------|------------------------------------------------|
//   | SLOT_FREE      | pool thread 0 before its first hand-off; ended |
//   | SLOT_CREATING  | being created by pool thread 0                 |
//   | SLOT_IDLE      | waiting, or (woken) the leader                 |
//   | SLOT_BUSY      | serving a request                              |
//   | SLOT_STOP      | to end at its next look at the state           |
//
// Thread-safety: PoolThread runs on every pool thread; the leader alone
// calls svc_accept and wakeup_thread; request_thread_stop may be called by
// any thread.
#pragma once

#include "server/requests.h"

struct conn_slot;

// Serves requests on the current slot of the calling thread (pool slot 0)
// until the stop flag is set.
void single_loop(conn_slot& slot);

// Start routine of pool thread `index`; index 0 runs on Svc's thread,
// creates the others (1 to POOL_THREADS - 1) and waits until each is
// ready. A thread other than 0 connects its own AMS-II connection first and
// closes it at its end. Returns 0 when the server stops (for index 0 also
// when a thread cannot be created: the stop flag is then set).
int PoolThread(int index);

// The leader's accept step: accept_request at the pool level.
request_kind svc_accept(conn_slot& slot);

// Wakes pool thread `index` to take the listen role. Returns 0, or -1 when
// its slot is not idle or already woken.
int wakeup_thread(int index);

// Sets the slot's state to SLOT_STOP and wakes its thread.
void request_thread_stop(conn_slot& slot);

// Persistent and burst connections: connections of their own, granted by
// the pool leader from the slots of `pers_threads` and served by a thread
// per connection.
//
//   | request            | answer (on the pool connection)                  |
//   |--------------------|--------------------------------------------------|
//   | "<cmd=pers>"       | "<none>" without persistent slots; "<denied>"    |
//   |                    | when no slot is free (logged "PERSISTENT REQUEST |
//   |                    | REFUSED: none available") or the grant failed;   |
//   |                    | else the connection's thread answers "<ready>"   |
//   | "<cmd=brst N>",    | the same, with the order id N (decimal, 0 to     |
//   | "<cmd=brst N-T>"   | INT_MAX) and the burst thread answering "<burst>"|
//
// On a persistent connection requests are served in order, one at a time:
//
//   | request       | answer                         | idle ticks     |
//   |---------------|--------------------------------|----------------|
//   | address       | the reply of its form          | back to 0      |
//   | ping          | "<PERSISTENT>"                 | kept           |
//   | stat, svcs    | as at the pool level           | kept           |
//   | pers          | "<ready>"                      | kept           |
//   | done          | "<done>", then the close       |                |
//   | other command | the dispatcher's answer        | back to 0      |
//
// An idle tick is one receive wait of 100 ms that brought nothing; a
// persistent connection ends when ticks / 10 reaches PERS_TIMEOUT. When
// fewer than 2 slots are free, a grant asks the idlest persistent
// connection whose ticks reached the idle limit to end. A burst connection
// has no idle time-out and is never reclaimed. A peer that closes or
// resets ends its connection at once.
//
// Persistent slot states (conn_slot.h): SLOT_FREE → SLOT_GRANTED (by the
// leader) → SLOT_BUSY (its thread serves) → SLOT_STOP (reclaimed, or the
// shutdown) → SLOT_FREE (its thread ended; the buffers were released).
// The state moves by compare-and-exchange, so the leader's or the
// shutdown's stop request is never lost to the thread's own change.
//
// Thread-safety: only the leader grants (and joins the ended thread of a
// slot before it grants the slot again); each connection thread uses only
// its own slot, record and AMS-II connection; stop_connection_threads runs
// on Svc's thread after the pool threads ended.
#pragma once

#include <chrono>
#include <string_view>

struct conn_slot;
struct server_state;

// How long the stop waits for the connection threads to end before it
// joins them anyway (each wait of theirs is bounded).
constexpr auto kConnectionStopBound = std::chrono::seconds(15);

// The answers of the persistent command level.
inline constexpr std::string_view kReadyReply = "<ready>";
inline constexpr std::string_view kPersistentPingReply = "<PERSISTENT>";

// Index of a free persistent slot, or -1; may ask an idle persistent
// connection to end (above). Called by the leader only.
int get_free_pers_thread();

// The acceptor handlers of "<cmd=pers>" and "<cmd=brst ...>" at the pool
// level: the reply length of "<none>" or "<denied>", or
// kConnectionHandedOver when a thread of its own now serves the
// connection (the slot's socket then belongs to that thread).
int grant_persistent(conn_slot& slot, std::string_view request);
int grant_burst(conn_slot& slot, std::string_view request);

// Start routine of the thread of persistent slot `index`. Returns 0.
int mtper_thread(int index);

// Connection threads' end, on the thread itself: the socket closed, the
// AMS-II connection closed, the buffers released (their bytes off the svc
// count), the state SLOT_FREE.
void end_connection(conn_slot& slot);

// At the stop, after the pool threads ended: asks every connection thread
// to end (a burst connection after the block in hand), waits for them up
// to kConnectionStopBound, then joins every thread that was started.
void stop_connection_threads(server_state& server);

// Creating and ending the server's slots and threads, and the stop of the
// accepting.
//
// The stop runs in this order (run_svc): stop_accepting, then
// thread_shutdown: the pool threads finish the requests in hand (within
// kFinishBound) and are joined, the listen socket is closed, the
// persistent and burst connections end and their threads are joined, the
// counters are saved once, the slots are released. PanicStop only stops accepting
// and saves the counters: the threads may still serve, so it frees and
// closes nothing they can reach.
//
// Thread-safety: thread_init and thread_shutdown(false) run on Svc's
// thread; stop_accepting and thread_shutdown(true) on any thread.
#pragma once

#include <chrono>

// How long the stop waits for busy pool threads before it asks them to
// stop anyway (each then ends after its request).
constexpr auto kFinishBound = std::chrono::seconds(10);

// Creates the slots from the configuration: max(POOL_THREADS, 1) pool
// slots, each with its match_slot (reply buffer), and PERS_THREADS
// persistent slots without; with pool threads the log takes its lock
// (NUVLogMultiThread). Makes pool slot 0 the calling thread's current slot.
// Every allocation counts in server_state::svc_memory. Returns 0, or
//   -1  "ERROR: pool_threads malloc()"          (code -1)
//   -2  "MISC_MALLOC()" "mem_request=65536"     (code -2), a reply buffer
//   -5  "ERROR: pers_threads malloc()"          (code -5)
// each logged where "thread_init()".
[[nodiscard]] int thread_init();

// Sets the stop flag, clears the accepting flag (logging "No longer
// accepting requests" the first time) and wakes the accepting thread. The
// listen socket stays open until the accepting threads have ended.
void stop_accepting();

// Without panic: waits up to kFinishBound for busy pool threads ("ERROR:
// thread_shutdown.timeout thread=%d done-status=%d\n" for one still busy),
// asks every pool thread to stop, joins them, closes the listen socket,
// ends the persistent and burst connections (stop_connection_threads),
// saves the counters and releases the slots. With panic: saves the
// counters only. The counters are saved once per run, and only when they
// were loaded.
void thread_shutdown(bool panic);

#include "server/server_state.h"

#include <mutex>

#include "platform/wake_pipe.h"

namespace {

// Namespace scope, not a function-local static: SvcStop may run in a
// signal handler, where a first-use initialisation could not.
server_state server;

}  // namespace

server_state& the_server() { return server; }

void begin_server_run(const svc_parts& parts, const char* config_path) {
  server_state& s = server;
  set_current_slot(nullptr);  // a slot of an earlier run is released below
  s.listen_socket.store(-1);
  s.accepting.store(false);
  s.stop.store(false);
  s.pool.clear();
  s.pers.clear();
  s.pool_threads = 0;
  s.pers_threads = 0;
  s.pers_timeout = 600;
  s.idle_limit = 75;
  s.peer_slots = 1;
  s.request_deadline = 30;
  s.service_mask = 8;
  s.config_path = config_path != nullptr ? config_path : "";
  s.counters.clear();
  s.parts = parts;
  s.counters_loaded.store(false);
  s.counters_saved.store(false);
  s.svc_memory.store(0);
  s.last_woken.store(0);
  close_waiting(s.waiting);

  static std::once_flag wake_opened;
  std::call_once(wake_opened, [&s] {
    platform::wake_pipe pipe;
    // Without the pipe the accepting thread still sees the stop flag at
    // its next 100 ms wait.
    if (platform::open_wake_pipe(&pipe)) {
      s.wake_read.store(pipe.read_fd);
      s.wake_write.store(pipe.write_fd);
    }
  });
  platform::drain_wake_pipe(s.wake_read.load());
  s.phase.store(PHASE_STARTING, std::memory_order_release);
}

// Svc's start and stop sequences, PanicStop and SvcStop.
#include "platform/service_notify.h"
#include "server/svc.h"

#include <cstdio>
#include <string>

#include "common/config.h"
#include "common/log.h"
#include "matching/engine_start.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "platform/wake_pipe.h"
#include "refdata/amsii_settings.h"
#include "refdata/amsii_status.h"
#include "refdata/configured_open.h"
#include "refdata/refdata_open.h"
#include "server/banner.h"
#include "server/client_address.h"
#include "server/server_state.h"
#include "server/serving.h"
#include "server/slots.h"
#include "server/svc_parts.h"
#include "server/tcp_server.h"

namespace {

// Room of Svc's step and message texts.
constexpr std::size_t kStepSize = 14;
// Longer messages are cut to 80 characters and the terminating NUL.
constexpr std::size_t kMessageSize = 81;

// Ends the start with `result`, the failed step's name and its message
// (null: the message stays as it is).
int start_failed(int result, char* step, const char* step_text, char* message, const char* message_text) {
  // The longest step name, "thread_init()", has 13 characters and just fits the 14 bytes with its
  // NUL.
  if (step != nullptr) std::snprintf(step, kStepSize, "%s", step_text);
  if (message != nullptr && message_text != nullptr) std::snprintf(message, kMessageSize, "%s", message_text);
  // Tells PanicStop that this run has nothing to shut down. Nothing opened so far is closed here.
  the_server().phase.store(PHASE_STOPPED, std::memory_order_release);
  return result;
}

std::string rc_text(int rc) { return "rc=" + std::to_string(rc); }

// Runs after the data is open, since the version comes from it.
void log_banner() {
  banner_facts facts;
  facts.version = amsii_data_version();
  facts.cache_bits = nuv_config.Z4_DPV_CACHE;
  facts.service_mask = nuv_config.SVC_ENABLE;
  facts.loaded = current_service_bytes();
  facts.host = nuv_config.SVC_HOST;
  facts.port = nuv_config.SVC_PORT;
  NUVLog(nullptr, svc_banner(facts).c_str(), nullptr);
}

// Blocks on the calling thread until the stop flag is set, in both modes.
void serve(server_state& server) {
  if (server.pool_threads > 0) {
    (void)PoolThread(0);
  } else {
    single_loop(*server.pool[0]);
  }
}

}  // namespace

// Runs the whole life of the server on the calling thread. Each start step depends on the ones
// before it, and the first to fail ends the run with its own code, from -1 to -5. Once serving
// ends, the steps are undone from the threads down to the data.
int run_svc(const svc_parts& parts, const char* config_path, char* step, char* message) {
  begin_server_run(parts, config_path);
  server_state& server = the_server();
  // The thread's record first: the open connects the record's AMS-II
  // connection, which pool thread 0 (or the single loop) then uses.
  (void)current_record();

  // Without a path no data is opened; ReadConfig is called here for its message.
  if (config_path == nullptr || config_path[0] == '\0') {
    char text[kConfigMessageSize];
    return start_failed(-1, step, "ReadConfig()", message, ReadConfig(config_path, 1, text, 1));
  }
  const configured_open opened = open_configured_data(config_path, amsii_host_setting());
  if (!opened.config_message.empty()) {
    return start_failed(-1, step, "ReadConfig()", message, opened.config_message.c_str());
  }
  // The null message leaves the caller's message buffer untouched.
  if (opened.open_rc != 0) return start_failed(-2, step, "ZtOpen()", message, nullptr);
  engine_start();
  if (parts.install_reply_writers != nullptr) parts.install_reply_writers();
  log_banner();

  const int read_rc = parts.read_counters != nullptr ? parts.read_counters() : 0;
  // A read result of -6, for example, makes the run return -3 with the message "rc=-6".
  if (read_rc != 0) return start_failed(-3, step, "read_3553()", message, rc_text(read_rc).c_str());
  // Set only after a successful read, so a failed start never saves counts over the stored ones.
  server.counters_loaded.store(true);

  // Added after the banner was logged, so the banner shows the mask as configured.
  nuv_config.SVC_ENABLE |= MASK_BATCH;
  server.service_mask = nuv_config.SVC_ENABLE;
  if (const int rc = thread_init(); rc != 0) {
    return start_failed(-4, step, "thread_init()", message, rc_text(rc).c_str());
  }

  (void)set_client_address(nuv_config.SVC_HOST, nuv_config.SVC_PORT);
  const int listen_socket = tcp_server(client_host_text(), client_port_text());
  if (listen_socket < 0) {
    const std::string text = std::string("host=") + nuv_config.SVC_HOST + " port=" + nuv_config.SVC_PORT;
    return start_failed(-5, step, "svc_start()", message, text.c_str());
  }
  // Stored before any thread accepts, because the accept step and the shutdown take the socket
  // from the server state.
  server.listen_socket.store(listen_socket);
  server.accepting.store(true);
  if (parts.cache_report != nullptr) (void)parts.cache_report();
  NUVLog("Ready to accept requests", nullptr, nullptr);
  // A service manager that waits for readiness (systemd, Type=notify).
  (void)platform::notify_service_ready();
  server.phase.store(PHASE_SERVING, std::memory_order_release);

  serve(server);

  server.phase.store(PHASE_STOPPING, std::memory_order_release);
  // A stop through SvcStop only raises the flag and wakes the thread; this call also clears the
  // accepting flag and logs it.
  stop_accepting();
  // Must come before ZtClose: threads that are still serving read the open data.
  thread_shutdown(false);
  (void)ZtClose();
  if (parts.cache_report != nullptr) (void)parts.cache_report();
  server.phase.store(PHASE_STOPPED, std::memory_order_release);
  return 0;
}

// Before any run there is nothing to stop. After a finished or failed run the shutdown is skipped,
// but the cache report is still made.
int PanicStop(void) {
  server_state& server = the_server();
  const int phase = server.phase.load(std::memory_order_acquire);
  if (phase == PHASE_IDLE) return 0;
  stop_accepting();
  // The acquire load above pairs with the release stores of the phase in run_svc.
  if (phase != PHASE_STOPPED) thread_shutdown(true);
  return server.parts.cache_report != nullptr ? server.parts.cache_report() : 0;
}

// Does no more than an atomic store and a wake-up, with no logging or lock, because a signal
// handler may call it. The flag goes first so that the woken thread sees it.
int SvcStop(void) {
  server_state& server = the_server();
  server.stop.store(true);
  platform::signal_wake_pipe(server.wake_write.load());
  return 0;
}

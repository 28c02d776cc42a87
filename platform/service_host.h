// The service host of the address server (nuvsvcd): loads an engine
// library, runs its Svc on a configuration file until the server stops,
// and maps the termination signals to a normal stop.
//
// SIGPIPE is ignored and SIGTERM and SIGINT are blocked in every thread; a
// signal thread waits for them and calls the library's SvcStop. When Svc
// has not returned within the stop bound after that, the host calls
// PanicStop and ends the process at once (_exit), status 1.
//
// Thread-safety: run_service runs once per process, on its main thread.
#pragma once

#include <string>

namespace platform {

// The entries of an engine library.
struct engine_entries {
  int (*svc)(const char* config_path, char* step, char* message) = nullptr;
  int (*panic_stop)() = nullptr;
  int (*svc_stop)() = nullptr;
};

// Loads the engine library at `path` and resolves Svc, PanicStop and
// SvcStop. False, with the loader's text in *error, when the library or
// an entry is missing.
bool load_engine(const std::string& path, engine_entries* entries, std::string* error);

// Runs entries.svc on config_path as described above and returns its
// status; when that is not 0, writes "nuvsvcd: STEP MESSAGE" to stderr.
// REQUIRES: no other thread of the process runs yet; stop_bound_seconds > 0.
int run_service(const engine_entries& entries, const std::string& config_path, int stop_bound_seconds);

}  // namespace platform

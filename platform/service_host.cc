#include "platform/service_host.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Room for Svc's step and message texts.
constexpr std::size_t STEP_SIZE = 64;
constexpr std::size_t MESSAGE_SIZE = 512;

template <typename F>
bool resolve(void* library, const char* name, F* entry, std::string* error) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    *error = std::string("no entry ") + name;
    return false;
  }
  *entry = reinterpret_cast<F>(symbol);
  return true;
}

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// Whether Svc has returned, for the signal thread's stop bound.
struct service_end {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

// Waits for a stop signal, asks the server to stop and gives it the bound.
void watch_signals(const engine_entries& entries, service_end& end, int bound_seconds) {
  const sigset_t set = stop_signals();
  int signal = 0;
  if (sigwait(&set, &signal) != 0) return;
  entries.svc_stop();
  std::unique_lock lock(end.mutex);
  if (end.ended.wait_for(lock, std::chrono::seconds(bound_seconds), [&end] { return end.done; })) return;
  std::fputs("nuvsvcd: the server did not stop in time; stopping at once\n", stderr);
  entries.panic_stop();
  _exit(1);
}

// The host runs once per process; the detached signal thread may outlive
// run_service, so what it reads lives as long as the process.
engine_entries running_entries;
service_end running_end;

}  // namespace

bool load_engine(const std::string& path, engine_entries* entries, std::string* error) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* text = dlerror();
    *error = text != nullptr ? text : "cannot load " + path;
    return false;
  }
  // The library stays loaded for the life of the process.
  return resolve(library, "Svc", &entries->svc, error) && resolve(library, "PanicStop", &entries->panic_stop, error) &&
         resolve(library, "SvcStop", &entries->svc_stop, error);
}

int run_service(const engine_entries& entries, const std::string& config_path, int stop_bound_seconds) {
  signal(SIGPIPE, SIG_IGN);
  const sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  running_entries = entries;
  service_end& end = running_end;
  std::thread watcher(watch_signals, std::cref(running_entries), std::ref(end), stop_bound_seconds);
  // The watcher may wait in sigwait for the rest of the process: it ends
  // with the process.
  watcher.detach();

  char step[STEP_SIZE] = {};
  char message[MESSAGE_SIZE] = {};
  const int status = running_entries.svc(config_path.c_str(), step, message);
  {
    std::lock_guard lock(end.mutex);
    end.done = true;
  }
  end.ended.notify_all();
  if (status != 0) std::fprintf(stderr, "nuvsvcd: %s %s\n", step, message);
  return status;
}

}  // namespace platform

#include "presort/shell/program_exit.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "common/log.h"
#include "presort/shell/pipe_client.h"

namespace shell {
namespace {

program_spec g_program{"program", ""};
std::atomic<void (*)()> g_cleanup{nullptr};
std::mutex g_exit_mutex;  // held by the one thread that ends the process

}  // namespace

void program_init(const program_spec& spec) { g_program = spec; }
const program_spec& current_program() { return g_program; }

void set_abnormal_cleanup(void (*cleanup)()) { g_cleanup.store(cleanup); }

[[noreturn]] void pgm_exit_code(int code, const char* reason, const char* detail) {
  g_exit_mutex.lock();  // never unlocked: a second caller waits for the end
  if (code != 0) {
    if (void (*cleanup)() = g_cleanup.load()) cleanup();
    char title[160];
    std::snprintf(title, sizeof title, "%s -- Abnormal Shutdown", g_program.name);
    NUVLogErr(-1, title, reason, detail);
  } else {
    char title[160];
    std::snprintf(title, sizeof title, "%s -- Normal Exit", g_program.name);
    NUVLog(title, nullptr, nullptr);
  }
  // An abnormal end may come from another thread (the signal trap's)
  // while the main thread holds a stream's lock, blocked in a write: only
  // the standard streams are flushed then, the outputs being discarded.
  if (code == 0) {
    std::fflush(nullptr);
  } else {
    std::fflush(stdout);
    std::fflush(stderr);
  }
  _exit(code);
}

[[noreturn]] void pgm_exit(const char* reason, const char* detail) {
  pgm_exit_code(detail != nullptr && detail[0] != '\0' ? 1 : 0, reason, detail);
}

[[noreturn]] void usage(const char* reason) {
  ipc_write(std::string("-abort- ") + reason);
  char text[512];
  std::snprintf(text, sizeof text, "Usage: %s %s", g_program.name, g_program.usage_args);
  pgm_exit(text, reason);
}

std::string time_of_day() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace shell

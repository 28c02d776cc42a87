/*
 * Ties logging, signal trap and pipe together for a program's start and its abort, every failure
 * ending in pgm_exit instead of returning to the caller.
 */
#include "presort/shell/program_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/paths.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/signal_trap.h"

namespace shell {

void start_program_shell(const program_spec& spec, const char* early_log) {
  // Comes first: the signal trap copies this name into its crash line when it is installed.
  program_init(spec);
  NUVLogInit(nuv_map_path(early_log).c_str(), spec.name, 0);
  set_crash_log(nuv_log_path());
  if (!install_signal_trap()) pgm_exit("signal_trap", "abort");
}

void open_pipe_or_exit(std::string_view name) {
  if (ipc_open(name)) return;
  // Kept before the path and text calls below can change it.
  const int err = errno;
  char title[600];
  std::snprintf(title, sizeof title, "ERROR: ipc_open(%s) %d %s", nuv_run_path(name).c_str(), err,
                std::strerror(err));
  NUVLog(title, nullptr, nullptr);
  pgm_exit("IPC Failure", "abort");
}

[[noreturn]] void abort_program(std::string_view message, const char* reason) {
  ipc_write("-abort- " + std::string(message));
  // Once closed, writes by other threads are dropped instead of following the abort message.
  ipc_close();
  pgm_exit(reason, "abort");
}

}  // namespace shell

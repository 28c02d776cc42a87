/*
 * Holds the process's one message pipe as a descriptor that all threads share under a mutex, with
 * -1 for closed: opening replaces it, writing sends under the lock, and a failed send closes it
 * and ends the program.
 */
#include "presort/shell/pipe_client.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "common/log.h"
#include "common/paths.h"
#include "platform/message_pipe.h"
#include "presort/shell/program_exit.h"

namespace shell {
namespace {

std::mutex g_pipe_mutex;
int g_pipe = -1;

}  // namespace

bool ipc_open(std::string_view name) {
  const int fd = platform::pipe_connect(nuv_run_path(name));
  if (fd < 0) return false;
  std::lock_guard lock(g_pipe_mutex);
  platform::pipe_close(g_pipe);
  g_pipe = fd;
  return true;
}

int ipc_write(std::string_view text) {
  std::unique_lock lock(g_pipe_mutex);
  if (g_pipe < 0) return 0;
  if (platform::pipe_send(g_pipe, text)) return 0;
  // Saved first, since closing the pipe may change errno.
  const int err = errno;
  platform::pipe_close(g_pipe);
  g_pipe = -1;
  // pgm_exit runs the program's cleanup, which would block forever on this mutex if it used the
  // pipe.
  lock.unlock();
  char line[1400];
  // Capping the text at 1100 bytes leaves 300 for the numbers and the error text.
  std::snprintf(line, sizeof line, "ERROR: ipc_write(%.*s/%d) rc=%d len=%d err=%d %s", int(text.size() > 1100 ? 1100 : text.size()),
                text.data(), int(text.size()), 0, int(text.size() + 1), err, std::strerror(err));
  NUVLogErr(err, "ipc_write()", line, "ipc_write.CloseHandle(pipe)");
  pgm_exit("Orvalis Quit Listening", "abort");
}

void ipc_close() {
  std::lock_guard lock(g_pipe_mutex);
  platform::pipe_close(g_pipe);
  g_pipe = -1;
}

bool ipc_is_open() {
  std::lock_guard lock(g_pipe_mutex);
  return g_pipe >= 0;
}

}  // namespace shell

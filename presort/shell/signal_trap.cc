/*
 * Ends the program in one of two ways, depending on the signal. A crash runs a handler on the
 * faulting thread, which uses only data prepared beforehand and leaves by _exit. INT and TERM are
 * blocked and collected by a detached thread, which can therefore use locks, the pipe and the
 * ordinary pgm_exit path.
 */
#include "presort/shell/signal_trap.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"

namespace shell {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT, SIGBUS};

// Read by the crash handler: written before the handler can run, or as
// one atomic word.
char g_crash_log[4096];
char g_crash_prefix[200];
std::atomic<int> g_truncate_fd{-1};

// Stands in for snprintf, which is not async-signal-safe. Digits come out lowest first and are
// copied backwards: 15 is stored as '5', '1' and appended as "15".
void append_decimal(char* out, size_t* n, size_t cap, int value) {
  char digits[12];
  int k = 0;
  // Negated as unsigned, because negating the smallest int would overflow.
  unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do {
    digits[k++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0 && k < 11);
  if (value < 0 && *n < cap) out[(*n)++] = '-';
  while (k > 0 && *n < cap) out[(*n)++] = digits[--k];
}

// Bypasses pgm_exit, since the faulting thread may hold the log, pipe or exit mutex and would then
// wait for itself.
void on_fatal_signal(int sig) {
  char line[sizeof g_crash_prefix + 24];
  size_t n = strnlen(g_crash_prefix, sizeof g_crash_prefix);
  std::memcpy(line, g_crash_prefix, n);
  // The reduced limit keeps room for the closing parenthesis and the newline.
  append_decimal(line, &n, sizeof line - 3, sig);
  line[n++] = ')';
  line[n++] = '\n';
  if (g_crash_log[0] != '\0') {
    const int fd = ::open(g_crash_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      (void)!::write(fd, line, n);
      ::close(fd);
    }
  }
  const int out = g_truncate_fd.load(std::memory_order_relaxed);
  if (out >= 0) (void)!::ftruncate(out, 0);
  _exit(1);
}

void* wait_for_stop(void* set_ptr) {
  const sigset_t* set = static_cast<const sigset_t*>(set_ptr);
  int sig = 0;
  while (sigwait(set, &sig) != 0) {
  }
  char detail[32];
  std::snprintf(detail, sizeof detail, "signal=(%d)", sig);
  // The starter learns of the end: a reader that got no last message
  // would take the job for one still running.
  ipc_write(std::string("-abort- signal_trap ") + detail);
  // Later writes from threads still running are dropped.
  ipc_close();
  pgm_exit("signal_trap", detail);
}

}  // namespace

bool install_signal_trap() {
  // Formatted before any handler is installed, because the handler itself cannot format text.
  std::snprintf(g_crash_prefix, sizeof g_crash_prefix, "%s -- Abnormal Shutdown signal_trap signal=(",
                current_program().name);
  struct sigaction fatal {};
  fatal.sa_handler = &on_fatal_signal;
  fatal.sa_flags = SA_RESETHAND;  // a fault inside the handler ends the process
  sigemptyset(&fatal.sa_mask);
  for (const int sig : kFatalSignals) sigaction(sig, &fatal, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);

  // Static because the detached thread reads it through a pointer after this function has
  // returned.
  static sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, SIGINT);
  sigaddset(&stop_set, SIGTERM);
  // Blocked before the thread is created so that it inherits the mask; sigwait needs its signals
  // blocked.
  if (pthread_sigmask(SIG_BLOCK, &stop_set, nullptr) != 0) return false;
  pthread_t waiter;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  const int rc = pthread_create(&waiter, &attr, &wait_for_stop, &stop_set);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // pthread_create returns its error instead of setting errno, which callers are promised.
    errno = rc;
    return false;
  }
  return true;
}

void set_crash_log(const char* path) {
  std::snprintf(g_crash_log, sizeof g_crash_log, "%s", path != nullptr ? path : "");
}

void set_crash_truncate_fd(int fd) { g_truncate_fd.store(fd, std::memory_order_relaxed); }

}  // namespace shell

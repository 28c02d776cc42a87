/*
 * Runs batch programs for the front end, with one job_pipe for service jobs and one for presort. A
 * start export builds the arguments, and start_job then listens, spawns the program and waits for
 * it to connect. The read exports fetch one message per call until a final message or an error
 * closes the pipe. An open listen_fd marks a run as unfinished and blocks another start on the
 * same job_pipe, so the caller must read each run to its end.
 */
#include "listproduct/job_control.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/paths.h"
#include "listproduct/caller_text.h"
#include "listproduct/job_arguments.h"
#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/shell/program_exit.h"

namespace {

// How often the wait for the connection looks whether the child has ended.
constexpr int64_t kConnectSliceUs = 20'000;
// One less than the message buffer, which leaves room for the terminator.
constexpr std::size_t kMessageChars = platform::kPipeMessageMax - 1;

// One pipe of the library and the run on it.
struct job_pipe {
  const char* prefix;  // "svc" or "srt" in the error texts
  // At 0 or above from the start of listening until close_pipe; start_job takes it as the sign of
  // a run in progress.
  int listen_fd = -1;
  int conn_fd = -1;
  pid_t pid = -1;  // the last started program, reaped once it has ended
};

job_pipe g_service{"svc"};
job_pipe g_presort{"srt"};

// Asks without waiting for the end. A program that still runs keeps its pid here, and a later
// close or start asks again.
void reap(job_pipe& p) {
  platform::program_end end;
  if (p.pid > 0 && platform::poll_program(p.pid, &end) != 0) p.pid = -1;
}

void close_pipe(job_pipe& p) {
  platform::pipe_close(p.conn_fd);
  platform::pipe_close(p.listen_fd);
  p.conn_fd = p.listen_fd = -1;
  reap(p);
}

std::string error_text(const char* what, int code, const std::string& reason) {
  return std::string("ERROR: ") + what + " " + std::to_string(code) + " " + reason;
}

// Reports a failed start; close: the pipe was made by this start.
int32_t fail_start(job_pipe& p, char* msg, int32_t result, const std::string& text, bool timed, bool close = true) {
  // False for failures that come before this start has made a pipe; closing then would cut off an
  // earlier run that is still being read.
  if (close) close_pipe(p);
  copy_bounded(msg, text, kMessageChars);
  if (timed) NUVLog(shell::time_of_day().c_str(), text.c_str(), nullptr);
  NUVLog("ABNORMAL EXIT", text.c_str(), nullptr);
  return result;
}

// Waits for the child to connect, watching that it still runs.
int32_t await_connection(job_pipe& p, char* msg) {
  const std::string what = std::string(p.prefix) + "_ipc_connect";
  // Counts expired slices rather than clock time: 30,000,000 / 20,000 gives up to 1,500 rounds,
  // each followed by a look at the child.
  for (int64_t waited = 0; waited < kJobConnectTimeoutUs; waited += kConnectSliceUs) {
    p.conn_fd = platform::pipe_accept(p.listen_fd, kConnectSliceUs);
    if (p.conn_fd >= 0) return 0;
    // ETIMEDOUT only means that the slice passed without a connection; any other error ends the
    // start.
    if (errno != ETIMEDOUT) {
      const int code = errno;
      return fail_start(p, msg, -3, error_text(what.c_str(), code, std::strerror(code)), true);
    }
    platform::program_end end;
    if (platform::poll_program(p.pid, &end) == 1) {
      // This poll has already collected the child, so the pid is dropped before close_pipe would
      // poll it again.
      p.pid = -1;
      const std::string how = end.exited ? "program ended with exit status " + std::to_string(end.code)
                                         : "program ended by signal " + std::to_string(end.code);
      return fail_start(p, msg, -3, error_text(what.c_str(), ECHILD, how + " before it connected"), true);
    }
  }
  // The program is left running: it finds no pipe and ends by itself.
  return fail_start(p, msg, -3, error_text(what.c_str(), ETIMEDOUT, std::strerror(ETIMEDOUT)), true);
}

// The order matters: the pipe must listen before the program is spawned, because the program
// connects to it on its own. Each failure after listening goes through fail_start with closing on,
// so listen_fd is -1 again for the next start.
int32_t start_job(job_pipe& p, const char* pipe_name, char* msg, bool arguments_ok,
                  const std::vector<std::string>& argv) {
  reap(p);
  if (!arguments_ok) return fail_start(p, msg, -2, "ERROR: refused character in an argument", false, false);
  const std::string open_what = std::string(p.prefix) + "_ipc_open.listen()";
  if (p.listen_fd >= 0) {
    // The previous run's pipe is still being read: it stays open for it.
    return fail_start(p, msg, -1, error_text(open_what.c_str(), EADDRINUSE, std::strerror(EADDRINUSE)), true,
                      false);
  }
  const std::string path = nuv_run_path(pipe_name);
  std::error_code ignored;
  // A failure here is not reported by itself; it shows when pipe_listen cannot use the path.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  p.listen_fd = platform::pipe_listen(path);
  if (p.listen_fd < 0) {
    // Saved at once, since building the text and closing the pipe may change errno.
    const int code = errno;
    return fail_start(p, msg, -1, error_text(open_what.c_str(), code, std::strerror(code)), true);
  }
  p.pid = platform::start_program(argv);
  if (p.pid < 0) {
    const int code = errno;
    return fail_start(p, msg, -2, "spawn() failure: " + std::string(std::strerror(code)), false);
  }
  return await_connection(p, msg);
}

// Returns 0 with a message in msg, or 1 with an error text there. Messages other than "-done-" and
// "-abort-" leave the pipe open for the next call.
int32_t read_message(job_pipe& p, char* msg) {
  if (msg == nullptr) return 1;
  std::string text;
  const int got = p.conn_fd >= 0 ? platform::pipe_receive(p.conn_fd, &text, -1) : -1;
  if (got == 1 && !text.empty()) {
    copy_bounded(msg, text, kMessageChars);
    if (text.starts_with("-abort-")) {
      // Closing resets listen_fd, which lets the next start through; the message itself is already
      // in msg.
      close_pipe(p);
      NUVLog("ABORT EXIT", msg, nullptr);
    } else if (text.starts_with("-done-")) {
      close_pipe(p);
      if (&p == &g_presort) NUVLog("NORMAL EXIT", msg, nullptr);
    }
    return 0;
  }
  // An ended writer or an empty message counts as a broken pipe.
  const int code = p.conn_fd < 0 ? EBADF : got == -1 ? errno : EPIPE;
  // The code had to be chosen before this call: closing may change errno, and it sets conn_fd to
  // -1, which would turn each error into EBADF.
  close_pipe(p);
  const std::string error = error_text((std::string(p.prefix) + "_ipc_read").c_str(), code, std::strerror(code));
  copy_bounded(msg, error, kMessageChars);
  NUVLog(nullptr, msg, nullptr);
  return 1;
}

int32_t value(const int32_t* v) { return v != nullptr ? *v : 0; }

}  // namespace

// Reads the QA mark from msg before start_job can overwrite it with an error text. Only the first
// two characters count, so "QA7" also selects a quality-assurance run. Null number pointers count
// as 0.
int32_t orvxSvc(char* msg, const char* account, const char* description, const char* input, const char* job_dir,
                const char* servers, const int32_t* threads, const int32_t* order_id) {
  if (msg == nullptr) return -2;
  const svc_job job{.qa = std::strncmp(msg, "QA", 2) == 0,
                    .account = caller_text(account),
                    .description = caller_text(description),
                    .input = caller_text(input),
                    .job_dir = caller_text(job_dir),
                    .servers = caller_text(servers),
                    .threads = value(threads),
                    .order_id = value(order_id)};
  std::vector<std::string> argv;
  const bool ok = svc_arguments(job, &argv);
  return start_job(g_service, job.qa ? "orvalis_qa" : "orvalis", msg, ok, argv);
}

// Shares g_service with orvxSvc, so it fails with -1 while a service run is unread, even one on
// the "orvalis_qa" pipe.
int32_t orvxDdup(char* msg, const char* job_dir) {
  if (msg == nullptr) return -2;
  std::vector<std::string> argv;
  const bool ok = ddup_arguments(msg, caller_text(job_dir), &argv);
  return start_job(g_service, "orvalis", msg, ok, argv);
}

int32_t orvxSort(char* msg, const char* job_dir, const int32_t* services, const int32_t* filter,
                 const int32_t* force_oel, const int32_t* header) {
  if (msg == nullptr) return -2;
  const sort_job job{.tracking_message = msg, .job_dir = caller_text(job_dir), .services = value(services),
                     .filter = value(filter), .force_oel = value(force_oel), .header = value(header)};
  std::vector<std::string> argv;
  const bool ok = sort_arguments(job, &argv);
  if (ok) {
    // The blank-joined line is for the log alone; the program gets argv itself. It is written
    // before the start, so a failed start shows its arguments too.
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
    NUVLog(line.c_str(), nullptr, nullptr);
  }
  return start_job(g_presort, "ravuzid", msg, ok, argv);
}

int32_t orvxMsg(char* msg) { return read_message(g_service, msg); }

int32_t raVovMsg(char* msg) { return read_message(g_presort, msg); }

#include "common/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "common/paths.h"
#include "platform/file.h"

namespace {

// A log path given by the caller must be shorter than this.
constexpr size_t kLogPathLimit = 64;
// A title line is formatted into a buffer of this size; a longer one is cut.
constexpr size_t kEntryBufferSize = 4096;

struct log_state {
  std::string path;         // empty: standard output only
  bool echo = false;
  bool first_write = false;  // false: the next NUVLog recreates the file
  bool locked = false;       // set once by NUVLogMultiThread
  std::mutex mutex;
};

log_state& state() {
  static log_state s;
  return s;
}

const char* or_empty(const char* s) { return s != nullptr ? s : ""; }

// Holds the log lock for one entry once the program has turned it on.
class entry_lock {
 public:
  explicit entry_lock(log_state& s) : s_(s), held_(s.locked) {
    if (held_) s_.mutex.lock();
  }
  ~entry_lock() {
    if (held_) s_.mutex.unlock();
  }

 private:
  log_state& s_;
  bool held_;
};

std::string title_line(const char* format_prefix, const char* title) {
  char line[kEntryBufferSize];
  std::snprintf(line, sizeof line, format_prefix, title);
  std::string out(line);
  // A cut title still ends its line.
  if (out.empty() || out.back() != '\n') out.back() = '\n';
  return out;
}

void append_line(std::string& out, const char* text) {
  if (text[0] == '\0') return;
  out += text;
  out += '\n';
}

// Writes one entry: `shown` goes to the file and, with echo, to standard
// output; `file_tail` to the file only. Returns 0 or -1 (open failure, after
// printing `failure` to standard output).
int write_entry(log_state& s, bool recreate, const std::string& shown, const char* file_tail,
                const std::string& failure_prefix, const char* a, const char* b, const char* c) {
  if (s.path.empty()) {
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  std::FILE* f = platform::open_file(s.path.c_str(), recreate ? "w" : "a+");
  if (f == nullptr) {
    const int err = errno;
    std::printf("%sOPEN FAILURE log_path=(%s) errno=%d\n%s\n%s\n%s\n", failure_prefix.c_str(),
                s.path.c_str(), err, a, b, c);
    std::fflush(stdout);
    return -1;
  }
  std::string whole = shown;
  whole += file_tail;
  std::fwrite(whole.data(), 1, whole.size(), f);
  std::fclose(f);
  if (s.echo) {
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int NUVLogInit(const char* path, const char* name, int echo) {
  log_state& s = state();
  path = or_empty(path);
  name = or_empty(name);
  if (std::strcmp(name, "TestClient") == 0) {
    s.path = nuv_path("log/TestClient_" + std::to_string(getpid()) + ".log");
  } else if (std::strlen(path) < kLogPathLimit) {
    s.path = nuv_map_path(path);
  } else {
    s.path = nuv_map_path("C:\\NUV\\log\\NAME2LONG.log");
  }
  s.echo = echo == 1;
  if (name[0] != '\0') {
    s.first_write = false;
    const std::string title = std::string(name) + " - startup";
    NUVLog(title.c_str(), nullptr, nullptr);
  }
  return 0;
}

int NUVListInitLog(const char* path, const char* name) { return NUVLogInit(path, name, 0); }

int NUVLog(const char* title, const char* text, const char* detail) {
  log_state& s = state();
  title = or_empty(title);
  text = or_empty(text);
  detail = or_empty(detail);
  entry_lock lock(s);

  std::string shown;
  const bool titled = title[0] != '\0';
  if (titled) shown = title_line("*** %s ***\n", title);
  append_line(shown, text);
  append_line(shown, detail);

  const bool recreate = !s.first_write;
  if (!s.path.empty()) s.first_write = true;
  return write_entry(s, recreate, shown, titled ? "\n" : "", std::string(title) + ".NUVLog() ", title, text,
                     detail);
}

int NUVLogErr(int code, const char* location, const char* text, const char* detail) {
  log_state& s = state();
  location = or_empty(location);
  text = or_empty(text);
  detail = or_empty(detail);
  entry_lock lock(s);

  char first[kEntryBufferSize];
  if (location[0] != '\0') {
    std::snprintf(first, sizeof first, "*** ERROR %d *** %s ***\n", code, location);
  } else {
    std::snprintf(first, sizeof first, "*** ERROR %d ***\n", code);
  }
  std::string shown = first;
  if (shown.back() != '\n') shown.back() = '\n';
  append_line(shown, text);
  append_line(shown, detail);
  return write_entry(s, false, shown, "", "", location, text, detail);
}

int nuv_log_multithread_titled(const char* title) {
  NUVLog(title, nullptr, nullptr);
  state().locked = true;
  return 0;
}

int NUVLogMultiThread(void) { return nuv_log_multithread_titled("Multi-threaded service activated"); }

const char* nuv_log_path() { return state().path.c_str(); }

#include "common/config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/config_keys.h"
#include "common/config_profile.h"
#include "common/config_values.h"
#include "common/paths.h"
#include "common/text.h"
#include "platform/file.h"

constinit nuv_config_record nuv_config{};

void config_reset_defaults() { nuv_config = nuv_config_record{}; }

namespace {

// A line is read into a buffer of this size, so its first 510 characters
// count.
constexpr std::size_t kLineBufferSize = 511;

// Nesting depth of includes: no real layout comes near it, and each level holds an open file.
constexpr int kIncludeDepthLimit = 16;
// Files one read includes: without a bound, files that each include the next twice double the work per level.
constexpr int kIncludeCountLimit = 256;

// The message buffer of callers that pass none.
char g_own_message[kConfigMessageSize];

// Which file an open stream reads. Paths cannot tell: "in.cfg", "./in.cfg",
// a link to it and "C:\NUV\in.cfg" may all name one file.
struct file_id {
  dev_t device;
  ino_t inode;
  bool operator==(const file_id&) const = default;
};

// A file being read and the file that included it; an include of any file
// on this chain would never end.
struct file_frame {
  file_id id;
  const file_frame* outer;
  int depth;  // 0 for the file ReadConfig was given
};

enum class file_result { done, not_opened, read_failed };
struct file_outcome {
  file_result result;
  int error;  // errno of a failure
};

// Opens path for reading and learns which file it is. Returns done with *f
// open, or not_opened (nothing to close).
file_outcome open_config_file(const std::string& path, std::FILE** f, file_id* id) {
  *f = platform::open_file(path.c_str(), "rb");
  if (*f == nullptr) return {file_result::not_opened, errno != 0 ? errno : EIO};
  struct stat st;
  if (::fstat(fileno(*f), &st) != 0) {
    const int error = errno != 0 ? errno : EIO;
    std::fclose(*f);
    *f = nullptr;
    return {file_result::not_opened, error};
  }
  *id = file_id{st.st_dev, st.st_ino};
  return {file_result::done, 0};
}

bool on_chain(const file_frame* frame, const file_id& id) {
  for (; frame != nullptr; frame = frame->outer) {
    if (frame->id == id) return true;
  }
  return false;
}

enum class line_result { line, end, failed };

// Reads one line into buf: its characters up to the first CR or LF, at most
// cap - 1 of them. Sets *overlong when characters before the first CR did
// not fit and were skipped. On failed, *error holds the errno.
line_result read_line(std::FILE* f, char* buf, std::size_t cap, bool* overlong, int* error) {
  std::size_t n = 0;
  bool any = false;
  bool cut = false;  // the rest of the line is dropped
  *overlong = false;
  errno = 0;
  int c;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (cut) continue;
    if (c == '\r') {
      cut = true;
    } else if (n + 1 < cap) {
      buf[n++] = static_cast<char>(c);
    } else {
      *overlong = true;
      cut = true;
    }
  }
  buf[n] = '\0';
  if (c == EOF && std::ferror(f)) {
    *error = errno != 0 ? errno : EIO;
    return line_result::failed;
  }
  return any ? line_result::line : line_result::end;
}

// Logs the echo of a stored setting as its store decided.
void echo_setting(const config_setting& s) {
  const bool echoed = s.echo && s.mask_matches();
  const char* shown = nullptr;
  switch (s.echo_as) {
    case config_echo::value:
      if (echoed && s.value[0] != '\0') shown = s.value;
      break;
    case config_echo::text:
      if (echoed && s.value[0] != '\0') shown = s.echo_text;
      break;
    case config_echo::adjusted:
      if (s.mask_matches()) shown = s.echo_text;
      break;
    case config_echo::flag:
      if (echoed) shown = s.echo_text;
      break;
    case config_echo::none:
      break;
  }
  if (shown != nullptr) config_log_key(s.row.key, shown);
}

// One ReadConfig: the outermost file and the files it includes.
class config_reader {
 public:
  config_reader(nuv_config_record& record, bool echo, int program_mask)
      : record_(record), echo_(echo), program_mask_(program_mask) {}

  // Reads the open stream f of the file at path, then closes it.
  file_outcome read_file(std::FILE* f, const std::string& path, const file_frame& frame) {
    char line[kLineBufferSize];
    int number = 0;
    bool overlong = false;
    int error = 0;
    line_result r;
    while ((r = read_line(f, line, sizeof line, &overlong, &error)) == line_result::line) {
      ++number;
      if (overlong) {
        config_log("WARNING: Line %d of %s Longer Than %d Characters, Rest Skipped", number, path.c_str(),
                   static_cast<int>(kLineBufferSize - 1));
      }
      handle_line(line, frame);
    }
    std::fclose(f);
    if (r == line_result::failed) return {file_result::read_failed, error};
    return {file_result::done, 0};
  }

 private:
  static char* find_spaced_comment(char* line) {
    for (char* p = std::strstr(line, "//"); p != nullptr; p = std::strstr(p + 1, "//")) {
      if (p > line && (p[-1] == ' ' || p[-1] == '\t')) return p;
    }
    return nullptr;
  }

  void handle_line(char* line, const file_frame& frame) {
    if (line[0] == '#') {
      if (std::strncmp(line + 1, "include", 7) == 0) include(line + 8, frame);
      return;
    }
    fcmn_rtrim(line);
    if (line[0] == '\0' || line[0] == '[' || (line[0] == '/' && line[1] == '/')) return;
    // A trailing comment starts at the first "/" when a second follows it,
    // or at a "//" after white space: paths on this system hold slashes.
    char* slash = std::strchr(line, '/');
    if (slash != nullptr && slash[1] == '/') {
      *slash = '\0';
    } else if (char* comment = find_spaced_comment(line)) {
      *comment = '\0';
    }
    store_setting(line);
  }

  // "#include NAME" or "#include "NAME"": reads NAME here, unless it is a
  // file being read already or the limits of nesting and count are reached.
  void include(char* rest, const file_frame& frame) {
    char* name = rest;
    if (char* quote = std::strchr(rest, '"')) {
      name = quote + 1;
      if (char* end = std::strchr(name, '"')) *end = '\0';
    }
    fcmn_squeeze(name);
    if (name[0] == '\0') return;
    if (frame.depth >= kIncludeDepthLimit) {
      config_log("WARNING: #include %s Not Read, Nested Deeper Than %d Files", name, kIncludeDepthLimit);
      return;
    }
    if (included_ >= kIncludeCountLimit) {
      config_log("WARNING: #include %s Not Read, More Than %d Included Files", name, kIncludeCountLimit);
      return;
    }
    const std::string path = nuv_map_path(name);
    std::FILE* f = nullptr;
    file_id id{};
    file_outcome outcome = open_config_file(path, &f, &id);
    if (outcome.result == file_result::done && on_chain(&frame, id)) {
      std::fclose(f);
      if (echo_) config_log("WARNING: Recursive #include %s", name);
      return;
    }
    if (echo_) config_log("INCLUDE: %s", name);
    if (outcome.result == file_result::done) {
      ++included_;
      outcome = read_file(f, path, file_frame{id, &frame, frame.depth + 1});
    }
    if (outcome.result == file_result::not_opened) {
      config_log("WARNING: #include %s Not Opened errno=%d", name, outcome.error);
    } else if (outcome.result == file_result::read_failed) {
      config_log("WARNING: #include %s Not Read errno=%d", name, outcome.error);
    }
  }

  // "KEY=VALUE", or "KEY" with an empty value.
  void store_setting(char* line) {
    char* value = line + std::strlen(line);
    if (char* equals = std::strchr(line, '=')) {
      *equals = '\0';
      value = equals + 1;
    }
    fcmn_squeeze(value);
    const CONFIG_KEY* row = config_key_find(line);
    if (row == nullptr) return;
    const bool passed = row->check == nullptr || row->check(value, row->check_arg) == 1;
    if (!passed) config_log_failed(row->key, value);
    config_setting setting{record_, *row, value, passed, echo_, program_mask_};
    row->binding.store(setting);
    echo_setting(setting);
  }

  nuv_config_record& record_;
  const bool echo_;
  const int program_mask_;
  int included_ = 0;  // files read through includes so far
};

}  // namespace

char* ReadConfig(const char* path, int echo, char* message, int program_mask) {
  char* out = message != nullptr ? message : g_own_message;
  out[0] = '\0';
  config_clear_validation_warnings();
  if (path == nullptr || path[0] == '\0') {
    std::snprintf(out, kConfigMessageSize, "%s", "\nERROR: No config file specified\n");
    return out;
  }
  const std::string file = nuv_map_path(path);
  std::FILE* f = nullptr;
  file_id id{};
  file_outcome outcome = open_config_file(file, &f, &id);
  if (outcome.result == file_result::done) {
    config_reader reader(nuv_config, echo != 0, program_mask);
    outcome = reader.read_file(f, file, file_frame{id, nullptr, 0});
  }
  switch (outcome.result) {
    case file_result::not_opened:
      std::snprintf(out, kConfigMessageSize, "\nERROR %d: Opening config file: %s\n", outcome.error, file.c_str());
      break;
    case file_result::read_failed:
      std::snprintf(out, kConfigMessageSize, "\nERROR %d: Reading config file: %s\n", outcome.error, file.c_str());
      break;
    case file_result::done:
      // Once, after the outermost file: included files may set the thread
      // settings in any order.
      config_check_threads(nuv_config, config_profile_in_use());
      break;
  }
  return out;
}

#include "dedupe/ovddup_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "common/paths.h"
#include "dedupe/dup_list.h"
#include "platform/file.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"
#include "presort/shell/program_start.h"
#include "presort/shell/signal_trap.h"
#include "presort/shell/switches.h"

namespace dedupe {
namespace {

constexpr const char* kUsage = "-j job-dir [-s level]";
constexpr shell::switch_spec kSwitches[] = {
    {'j', "-j requires job path"},
    {'s', "-s requires a level"},
};
constexpr const char* kPipeName = "orvalis";
constexpr int kProgramMask = 8;
constexpr std::int64_t kProgressEvery = 500;

struct run_files {
  std::string list_path, kept_path, removed_path;
  std::FILE* list = nullptr;
  std::FILE* kept = nullptr;
  std::FILE* removed = nullptr;
};

run_files g_files;

// The abnormal exit's cleanup: no half-written output is left behind. Open
// outputs are closed first, so no buffered bytes reach a file after it is
// emptied.
void empty_outputs() {
  for (std::FILE** f : {&g_files.kept, &g_files.removed}) {
    if (*f != nullptr) std::fclose(std::exchange(*f, nullptr));
  }
  for (const std::string* path : {&g_files.kept_path, &g_files.removed_path}) {
    if (path->empty()) continue;
    if (std::FILE* f = platform::open_file(path->c_str(), "wb")) std::fclose(f);
  }
}


void send_count(const char* lead, std::int64_t n) { shell::ipc_write(lead + std::to_string(n)); }

[[noreturn]] void save_failed(const char* title, std::string_view text) {
  NUVLog(title, std::string(text).c_str(), std::strerror(errno));
  shell::abort_program("ovddup.save_records()", "save_records() Failure");
}

// Writes each list's kept records to a_ddup.csv and its duplicates to
// x_ddup.csv, each line read back from the list by its offset and length,
// and closes both; a failure does not return.
void save_records(const dup_lists& lists) {
  const int list_fd = fileno(g_files.list);
  std::string line;
  for (const std::vector<DUP_RECORD*>& records : lists.lists) {
    for (const DUP_RECORD* r : records) {
      if (!read_dup_line(list_fd, r->offset, r->length, &line)) {
        NUVLog("FATAL: fread()", g_files.list_path.c_str(), std::strerror(errno));
        shell::abort_program("ovddup.save_records()", "save_records() Failure");
      }
      const bool kept = r->mark != DUP_DUPLICATE;
      if (!write_dup_line(kept ? g_files.kept : g_files.removed, line)) {
        save_failed(kept ? "FATAL fwrite(ddp_fp) ERROR" : "FATAL fwrite(aka_fp) ERROR", line);
      }
    }
  }
  std::FILE* kept = std::exchange(g_files.kept, nullptr);
  std::FILE* removed = std::exchange(g_files.removed, nullptr);
  // Both are closed before either failure is reported, so neither stream
  // is left open at the exit.
  const bool kept_closed = platform::close_stream(kept);
  const int kept_errno = errno;
  const bool removed_closed = platform::close_stream(removed);
  if (!kept_closed) {
    errno = kept_errno;
    save_failed("FATAL fclose(ddp_fp) ERROR", g_files.kept_path);
  }
  if (!removed_closed) save_failed("FATAL fclose(aka_fp) ERROR", g_files.removed_path);
}

int parse_level(int argc, char** argv, std::string* job_dir) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::vector<shell::switch_value> values;
  std::string failure;
  if (!shell::parse_switches(kSwitches, args, &values, &failure)) shell::usage(failure.c_str());
  int level = DUP_LEVEL_NONE;
  for (const shell::switch_value& v : values) {
    if (v.letter == 'j') *job_dir = v.value;
    if (v.letter == 's') level = shell::switch_integer(v.value);
  }
  return level;
}

std::FILE* open_or_abort(const std::string& path, const char* mode, const char* location, const char* message,
                         const char* reason) {
  std::FILE* f = platform::open_file(path.c_str(), mode);
  if (f == nullptr) {
    NUVLogErr(errno, location, path.c_str(), std::strerror(errno));
    shell::abort_program(message, reason);
  }
  return f;
}

void ovddup_init(const std::string& job_dir) {
  shell::open_pipe_or_exit(kPipeName);
  const std::string dir = nuv_map_path(job_dir);
  if (::chdir(dir.c_str()) != 0) shell::abort_program("ovddup_init.chdir()", "Change Directory Failure");
  NUVLogInit((dir + "/vovar.log").c_str(), "ovddup - Orvalis find and remove duplicates", 0);
  shell::set_crash_log(nuv_log_path());
  config_use_profile(config_profile::program);
  char message[kConfigMessageSize];
  ReadConfig("C:\\NUV\\cfg\\config.svc", 1, message, kProgramMask);
  if (message[0] != '\0') {
    NUVLogErr(-1, "ReadConfig()", message, nullptr);
    shell::abort_program("ovddup_init.ReadConfig()", "ReadConfig() Failure");
  }
  g_files.list_path = dir + "/a_list.csv";
  g_files.list = open_or_abort(g_files.list_path, "rb", "svc_open()", "ovddup_init.svc_open()", "svc_open() Failure");
  g_files.kept_path = dir + "/a_ddup.csv";
  g_files.kept = open_or_abort(g_files.kept_path, "wb", "ddp_open()", "ovddup_init.ddp_open()", "ddp_open() Failure");
  g_files.removed_path = dir + "/x_ddup.csv";
  g_files.removed =
      open_or_abort(g_files.removed_path, "wb", "aka_open()", "ovddup_init.aka_open()", "aka_open() Failure");
}

// Reads the list, writing its category-1 lines to a_ddup.csv at once,
// then sorts, links and searches it; returns the number of duplicates.
std::int64_t svc_load(int level, dup_lists* lists) {
  shell::ipc_write("-wait- Sorting...");
  std::int64_t category_1 = 0;
  const int read = read_dup_list(fileno(g_files.list), lists, [&](std::string_view line) {
    ++category_1;
    if (write_dup_line(g_files.kept, line)) return true;
    NUVLog("FATAL fwrite(ddp_fp) ERROR", std::string(line).c_str(), std::strerror(errno));
    return false;
  });
  if (read < 0) shell::abort_program("ovddup.svc_load()", "svc_load() Failure");
  // Decision: the list is read whole before the sorted counts are sent, so
  // they follow one another; their texts and order are unchanged.
  const std::int64_t sorted = lists->total - category_1;
  for (std::int64_t n = kProgressEvery; n <= sorted; n += kProgressEvery) send_count("-wait- Sorting... ", n);
  shell::ipc_write("-wait- Linking...");
  sort_dup_lists(lists);
  shell::ipc_write("-wait- Finding duplicates...");
  dup_search search;
  search.level = level;
  search.progress = [](const dup_search& s) {
    char text[120];
    std::snprintf(text, sizeof text, "-wait- Finding duplicates... addresses=%lld  duplicates=%lld",
                  static_cast<long long>(s.processed), static_cast<long long>(s.duplicates));
    shell::ipc_write(text);
  };
  find_duplicates_in_lists(lists, search);
  return search.duplicates;
}

}  // namespace

[[noreturn]] void ovddup_main(int argc, char** argv) {
  // Decision: until the job's vovar.log is started, entries go to
  // C:\NUV\log\ovddup.log, as the batch list service does with its own.
  shell::start_program_shell({"ovddup", kUsage}, "C:\\NUV\\log\\ovddup.log");
  shell::set_abnormal_cleanup(&empty_outputs);
  std::string job_dir;
  const int level = parse_level(argc, argv, &job_dir);
  ovddup_init(job_dir);

  dup_lists lists;
  const std::int64_t duplicates = svc_load(level, &lists);
  shell::ipc_write("-wait- Saving...");
  save_records(lists);
  std::fclose(std::exchange(g_files.list, nullptr));

  char counts[200];
  std::snprintf(counts, sizeof counts, "auto_cnt=%lld  nonauto_cnt=%lld  dup_cnt=%lld  total_cnt=%lld",
                static_cast<long long>(lists.automation), static_cast<long long>(lists.non_automation),
                static_cast<long long>(duplicates), static_cast<long long>(lists.total));
  NUVLog(" ", counts, nullptr);
  shell::ipc_write("-done- duplicates=" + std::to_string(duplicates));
  shell::ipc_close();
  shell::pgm_exit("", "");
}

}  // namespace dedupe

// nuvdiag config FILE [MASK]: reads a configuration file as a program would
// and shows the resulting record and the log the read wrote.
//
// Output (the one subcommand that prints many lines):
//   NAME=value      one line per field of nuv_config, in record order
//                   (texts as they are; numbers, flags, bytes and characters
//                   in decimal; floats with %f)
//   --- log ---     then the log entries of the read, as written
// A failed read prints the reader's message on standard error (exit 1).
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/config.h"
#include "common/config_fields.h"
#include "common/log.h"
#include "platform/file.h"
#include "tools/nuvdiag/command.h"

namespace {

// The log goes to a file of its own, so nothing interleaves with the record
// on standard output. NUVLogInit takes paths of fewer than 64 characters.
std::string temp_log_path() {
  const std::string name = "nuvdiag-config-" + std::to_string(getpid()) + ".log";
  std::error_code ec;
  std::string path = (std::filesystem::temp_directory_path(ec) / name).string();
  if (ec || path.size() >= 64) path = "/tmp/" + name;
  return path;
}

bool create_empty(const std::string& path) {
  std::FILE* f = platform::open_file(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

void copy_file_to_stdout(const std::string& path) {
  std::FILE* f = platform::open_file(path.c_str(), "rb");
  if (f == nullptr) return;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) std::fwrite(block, 1, n, stdout);
  std::fclose(f);
}

int run_config(const std::vector<std::string_view>& args) {
  if (args.empty() || args.size() > 2) return diag_usage_error("config", "expects FILE [MASK]");
  int mask = 1;
  if (args.size() == 2) {
    const std::string_view m = args[1];
    const auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), mask);
    if (ec != std::errc() || end != m.data() + m.size()) {
      return diag_usage_error("config", "MASK must be a decimal number");
    }
  }
  const std::string log_path = temp_log_path();
  if (!create_empty(log_path)) {
    std::fprintf(stderr, "nuvdiag config: cannot create the log file %s\n", log_path.c_str());
    return 1;
  }
  NUVLogInit(log_path.c_str(), "", 0);
  const std::string file(args[0]);
  char message[kConfigMessageSize];
  ReadConfig(file.c_str(), 1, message, mask);
  NUVLogInit("", "", 0);
  if (message[0] != '\0') {
    std::fputs(message, stderr);
    std::remove(log_path.c_str());
    return 1;
  }
  for (const config_field& field : config_fields) {
    if (field.kind == config_field_kind::reserved) continue;
    std::printf("%s=%s\n", field.name, config_field_text(field, nuv_config).c_str());
  }
  std::fputs("--- log ---\n", stdout);
  std::fflush(stdout);
  copy_file_to_stdout(log_path);
  std::fflush(stdout);
  std::remove(log_path.c_str());
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("config", "FILE [MASK]",
                "read FILE with echo and MASK (default 1); prints many lines: NAME=value for every setting, "
                "then \"--- log ---\" and the log entries",
                &run_config);

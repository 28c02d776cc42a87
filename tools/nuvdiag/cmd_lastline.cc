// nuvdiag lastline [--host HOST:PORT] [--config FILE] "LINE1::...::LAST LINE":
// the last-line resolution of an address against the reference data.
//
// Opens the data as `nuvdiag open` does (the configuration file FILE, by
// default "C:\NUV\cfg\config.svc" under NUV_ROOT when it exists), starts
// the engine and matches the address up to and including the last-line
// resolution; no search runs. Prints the outcome one NAME=value a line
// (matching/lastline_report.h). Exit 0 when the outcome was printed (also
// for a last line that did not resolve: OBSERVATION says why); 1 when the
// data could not be opened. Log entries go to standard error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/paths.h"
#include "matching/engine_stages.h"
#include "matching/engine_start.h"
#include "matching/lastline_report.h"
#include "matching/thread_record.h"
#include "refdata/refdata_open.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_address.h"
#include "tools/nuvdiag/diag_open.h"

namespace {

constexpr std::string_view kName = "lastline";
constexpr const char* kDefaultConfig = "C:\\NUV\\cfg\\config.svc";

int run_lastline(const std::vector<std::string_view>& args) {
  std::string host;
  std::string config;
  std::string address;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--host" || args[i] == "--config") {
      if (i + 1 == args.size() || args[i + 1].empty()) {
        return diag_usage_error(kName, std::string(args[i]) + " needs a value");
      }
      (args[i] == "--host" ? host : config) = args[i + 1];
      ++i;
    } else if (args[i].starts_with("--")) {
      return diag_usage_error(kName, "unknown option " + std::string(args[i]));
    } else if (address.empty()) {
      address = args[i];
    } else {
      return diag_usage_error(kName, "give one \"LINE1::...::LAST LINE\"");
    }
  }
  if (address.empty()) return diag_usage_error(kName, "give [--host HOST:PORT] [--config FILE] \"LINE1::...\"");
  if (config.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(nuv_map_path(kDefaultConfig), ec)) config = kDefaultConfig;
  }

  NUVLogInit("/dev/stderr", "", 0);
  // The record first: it carries the thread's connection, which the open
  // then connects.
  if (current_record() == nullptr) return 1;
  if (diag_open_reference_data(kName, config, host) != 0) return 1;
  engine_start();
  stop_engine_before_search();
  const thread_record* r = diag_match_address(address);
  if (r != nullptr) std::fputs(lastline_report(*r).c_str(), stdout);
  std::fflush(stdout);
  (void)ZtClose();
  return r != nullptr ? 0 : 1;
}

}  // namespace

NUVDIAG_COMMAND("lastline", "[--host HOST:PORT] [--config FILE] \"LINE1::...::LAST LINE\"",
                "the last-line resolution of an address: observation, class, ZIP, state, city, tokens, flags",
                &run_lastline);

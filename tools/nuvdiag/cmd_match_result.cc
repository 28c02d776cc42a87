// nuvdiag match [--host HOST:PORT] [--config FILE] [--mask N] [--name TEXT]
// [--all] "LINE1::LINE2::LAST LINE": the whole match of an address against
// the reference data, one NAME=value a line (matching/match_report.h).
//
// Opens the data as `nuvdiag open` does (the configuration file FILE, by
// default "C:\NUV\cfg\config.svc" under NUV_ROOT when it exists), starts
// the engine and matches the address as a record-form request with mask N
// (0 to 255, default 126; bit 2, the diagnostic CASS log, is always added)
// and name line TEXT. --all adds one CANDIDATE line per listed candidate.
// Exit 0 when the outcome was printed (whatever it is: OBSERVATION says);
// 1 when the data could not be opened; 2 for bad arguments. Log entries go
// to standard error.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/paths.h"
#include "matching/engine_start.h"
#include "matching/match_report.h"
#include "matching/request_flags.h"
#include "matching/thread_record.h"
#include "refdata/refdata_open.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_address.h"
#include "tools/nuvdiag/diag_open.h"

namespace {

constexpr std::string_view kName = "match";
constexpr const char* kDefaultConfig = "C:\\NUV\\cfg\\config.svc";
constexpr int kDefaultMask = 126;
constexpr int kLargestMask = 255;

struct match_options {
  std::string host;
  std::string config;
  std::string name;
  std::string address;
  int mask = kDefaultMask;
  bool all = false;
};

// Reads the arguments into *o; returns what is wrong, or an empty text.
std::string parse_options(const std::vector<std::string_view>& args, match_options* o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--host" || a == "--config" || a == "--mask" || a == "--name") {
      // A name line may be empty; a host, file or mask may not.
      if (i + 1 == args.size() || (a != "--name" && args[i + 1].empty())) return std::string(a) + " needs a value";
      const std::string_view value = args[++i];
      if (a == "--host") o->host = value;
      if (a == "--config") o->config = value;
      if (a == "--name") o->name = value;
      if (a == "--mask" && !diag_parse_int(value, 0, kLargestMask, o->mask)) return "--mask needs a number 0 to 255";
    } else if (a == "--all") {
      o->all = true;
    } else if (a.starts_with("--")) {
      return "unknown option " + std::string(a);
    } else if (o->address.empty()) {
      o->address = a;
    } else {
      return "give one \"LINE1::...::LAST LINE\"";
    }
  }
  return o->address.empty() ? "give \"LINE1::...::LAST LINE\"" : "";
}

int run_match(const std::vector<std::string_view>& args) {
  match_options o;
  if (const std::string wrong = parse_options(args, &o); !wrong.empty()) return diag_usage_error(kName, wrong);
  if (o.config.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(nuv_map_path(kDefaultConfig), ec)) o.config = kDefaultConfig;
  }
  NUVLogInit("/dev/stderr", "", 0);
  // The record first: it carries the thread's connection, which the open
  // then connects.
  if (current_record() == nullptr) return 1;
  if (diag_open_reference_data(kName, o.config, o.host) != 0) return 1;
  engine_start();
  const std::uint32_t mask = static_cast<std::uint32_t>(o.mask) | MASK_DIAGNOSTIC;
  const thread_record* r = diag_match_request(o.address, mask, o.name);
  std::fputs(match_report(*r, o.all).c_str(), stdout);
  std::fflush(stdout);
  (void)ZtClose();
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("match",
                "[--host HOST:PORT] [--config FILE] [--mask N] [--name TEXT] [--all] \"LINE1::...::LAST LINE\"",
                "the whole match of an address: observation, chosen candidate, ZIP+4, DPV, RDI, eLOT, CASS flags",
                &run_match);

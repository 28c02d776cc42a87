// nuvdiag open [--host HOST:PORT] CONFIG: opens all reference data as the
// address server's start does, prints what is open, and closes it again.
//
// Reads CONFIG with ReadConfig as the server does (log echo on, program
// mask 1), gives each of ZP4_PATH, LAX_PATH, LOT_PATH and DPV_PATH that is
// not set the server's default "C:\NUV\ams%v", opens with ZtOpen
// ("C:\NUV\bin", LOAD_KEYS, SVC_ENABLE, Z4_DPV_CACHE and the four paths) on
// the AMS-II database of SVC_HOST (port 7501), or of --host, and loads the
// SuiteLink keys when SuiteLink is open. Prints one line, TAB-separated:
//
//   FLAGS  VERSION  zp4=N  dpv=N  lcd=N  lot=N  lax=N  slk=N  rdi=N  tot=N
//   ams=N  ams_limit=N  ams_entries=N  ams_hits=N  ams_misses=N
//
// the open flags in decimal (1 AMS-II, 2 DPV, 4 eLOT, 8 ZIP+4, 16
// LACSLink, 32 SuiteLink, 64 RDI), the data version, the reference-data
// bytes of the cache report with their sum, then the lookup cache's bytes,
// bound (AMS_CACHE_MB in bytes), entries, hits and misses since the open;
// then closes with ZtClose. The
// log entries go to standard error. Exit 1 when the configuration cannot be
// read or the open fails, with the failing step on standard error.
#include <cstdio>
#include <string>

#include "common/log.h"
#include "refdata/amsii_status.h"
#include "refdata/lookup_cache.h"
#include "refdata/refdata_open.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_open.h"

namespace {

int run_open(const std::vector<std::string_view>& args) {
  std::string host;
  std::string config;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--host") {
      if (i + 1 == args.size() || args[i + 1].empty()) return diag_usage_error("open", "--host needs HOST:PORT");
      host = args[++i];
    } else if (args[i].starts_with("--")) {
      return diag_usage_error("open", "unknown option " + std::string(args[i]));
    } else if (config.empty()) {
      config = args[i];
    } else {
      return diag_usage_error("open", "give one CONFIG");
    }
  }
  if (config.empty()) return diag_usage_error("open", "give [--host HOST:PORT] CONFIG");

  NUVLogInit("/dev/stderr", "", 0);
  if (diag_open_reference_data("open", config, host) != 0) return 1;
  const refdata_cache_counts c = refdata_cache_report();
  const lookup_cache_counts ams = lookup_cache_report();
  std::printf(
      "%u\t%s\tzp4=%lld\tdpv=%lld\tlcd=%lld\tlot=%lld\tlax=%lld\tslk=%lld\trdi=%lld\ttot=%lld\tams=%lld\t"
      "ams_limit=%lld\tams_entries=%lld\tams_hits=%llu\tams_misses=%llu\n",
      static_cast<unsigned>(open_flags()), amsii_data_version(), static_cast<long long>(c.zp4),
      static_cast<long long>(c.dpv), static_cast<long long>(c.lcd), static_cast<long long>(c.lot),
      static_cast<long long>(c.lax), static_cast<long long>(c.slk), static_cast<long long>(c.rdi),
      static_cast<long long>(c.total()), static_cast<long long>(ams.bytes), static_cast<long long>(ams.limit),
      static_cast<long long>(ams.entries), static_cast<unsigned long long>(ams.hits),
      static_cast<unsigned long long>(ams.misses));
  std::fflush(stdout);
  if (const int closed = ZtClose(); closed != 0) {
    std::fprintf(stderr, "nuvdiag open: ZtClose() failure rc=%d\n", closed);
    return 1;
  }
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("open", "[--host HOST:PORT] CONFIG",
                "open all reference data as the server does: open flags, data version, cache report bytes", &run_open);

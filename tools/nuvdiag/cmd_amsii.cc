// nuvdiag amsii HOST:PORT: opens the AMS-II data as the server start does
// (with the configured account, nuv_config and the NUV_AMS_* settings) and
// prints on one line, TAB-separated: the data version, its expiry day
// (YYYY-MM-DD), the loaded states and the served ZIP prefixes (each list
// separated by blanks), then closes. The open's log entries go to a
// temporary file; a failed open prints them on standard error.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/daynum.h"
#include "common/log.h"
#include "common/state_table.h"
#include "refdata/amsii_status.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_open.h"
#include "tools/nuvdiag/command.h"

namespace {

std::string read_whole(const std::string& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

int run_amsii(const std::vector<std::string_view>& args) {
  if (args.size() != 1 || args[0].empty()) return diag_usage_error("amsii", "usage: nuvdiag amsii HOST:PORT");
  const std::string host_text(args[0]);
  const std::string log_path =
      (std::filesystem::temp_directory_path() / ("nuvdiag-amsii-" + std::to_string(getpid()) + ".log")).string();
  NUVLogInit(log_path.c_str(), "nuvdiag amsii", 0);
  // The AMS-II step of the server start alone: no service bits, no data files.
  const int rc = OpenAMSII("C:\\NUV\\bin", host_text.c_str(), 0, 0, 0);
  if (rc != 0) {
    std::fprintf(stderr, "nuvdiag amsii: OpenAMSII() failure rc=%d\n%s", rc, read_whole(log_path).c_str());
    std::remove(log_path.c_str());
    return 1;
  }
  int year = 0, month = 0, day = 0;
  daynum_to_date(&year, &month, &day, amsii_expiry_daynum());
  std::string states, prefixes;
  for (const state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    if (!state_is_loaded(*e)) continue;
    if (!states.empty()) states += ' ';
    states += e->code;
  }
  for (int p = 0; p < 100; ++p) {
    if (amsii_prefix_served(p) == 0) continue;
    char two[4];
    std::snprintf(two, sizeof two, "%02d", p);
    if (!prefixes.empty()) prefixes += ' ';
    prefixes += two;
  }
  std::printf("%s\t%04d-%02d-%02d\t%s\t%s\n", amsii_data_version(), year, month, day, states.c_str(), prefixes.c_str());
  (void)close_ams_db();
  std::remove(log_path.c_str());
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("amsii", "HOST:PORT",
                "open the AMS-II data: version, expiry day, loaded states, served ZIP prefixes", run_amsii);

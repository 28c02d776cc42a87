// nuvdiag presortcheck JOBDIR: checks a finished presort run in JOBDIR
// against the labeling tables of $NUV_ROOT/bin (presort/presort_check.h
// has the table of checks) and prints
// "ok records=N presorted=N rejected=N containers=N", or "FAIL <first
// violation>". A run made with -p has its tracking table read through the
// project database settings of the environment (NUV_PROJECT_HOST and the
// like, as the run had them). Exit 0 ok, 1 FAIL, 2 bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/paths.h"
#include "presort/presort_check.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "presortcheck";

int run_presortcheck(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error(kName, "give JOBDIR");
  // The violation names any table fault; the tables' own log entries would
  // only interleave with the result line.
  NUVLogInit("/dev/null", "", 0);
  const presort_check_result result = presort_check(std::string(args[0]), nuv_path("bin"));
  std::printf("%s\n", presort_check_line(result).c_str());
  return result.ok ? 0 : 1;
}

}  // namespace

NUVDIAG_COMMAND("presortcheck", "JOBDIR",
                "checks a finished presort run: ok records=N presorted=N rejected=N containers=N, or FAIL ...",
                &run_presortcheck);

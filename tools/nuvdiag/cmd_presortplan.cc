// nuvdiag presortplan CONFIG: the presort plan of a configuration file, as
// start-up makes it: PRESORT_OVERRIDE applied first when set, then the
// "Presort Parameters" report, one line per check, then "result=N".
// Exit 0 when the plan is usable (result below 100); 1 when it is fatal,
// the override fails (said on standard error) or the configuration cannot
// be read. Log entries go to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "common/config.h"
#include "presort/core/presort_override.h"
#include "presort/core/presort_plan.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_presort.h"

namespace {

constexpr std::string_view kName = "presortplan";

int run_presortplan(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error(kName, "give CONFIG");
  if (!diag_read_presort_config(args[0])) return 1;
  if (nuv_config.PRESORT_OVERRIDE[0] != '\0' && parse_presort_override(nuv_config) != 0) {
    std::fprintf(stderr, "nuvdiag presortplan: PRESORT_OVERRIDE not applied\n");
    return 1;
  }
  presort_plan_settings settings = plan_settings_of(nuv_config);
  std::string report;
  const int result = PresortPlan(&report, nuv_config.CLASS, nuv_config.NEWS != 0, nuv_config.CARDS != 0, settings);
  std::printf("%s\nresult=%d\n", report.c_str(), result);
  return result >= kPresortPlanFatal ? 1 : 0;
}

}  // namespace

NUVDIAG_COMMAND("presortplan", "CONFIG", "the Presort Parameters report of a configuration, then result=N",
                &run_presortplan);

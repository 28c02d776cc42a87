// nuvdiag zonechart FILE [PREFIX...]: reads a zone chart file as the
// Periodicals presort does and prints "skips=N" (the prefixes in use left
// without a zone; -1 when the file cannot be read), then "PPP=Z" for each
// PREFIX given (0 to 999): the table's byte, 1 to 8 a zone, 0 no zone, 9
// not in use. Trace lines of a chart beginning "Orvalis" go to standard
// error. Exit 0 for a complete chart, 1 when prefixes are skipped or the
// file cannot be read.
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"
#include "presort/core/zone_chart.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "zonechart";

int run_zonechart(const std::vector<std::string_view>& args) {
  if (args.empty()) return diag_usage_error(kName, "give FILE [PREFIX...]");
  std::vector<int> prefixes;
  for (size_t i = 1; i < args.size(); ++i) {
    int prefix = 0;
    if (!diag_parse_int(args[i], 0, kZonePrefixes - 1, prefix)) {
      return diag_usage_error(kName, "a PREFIX is a number from 0 to 999");
    }
    prefixes.push_back(prefix);
  }
  NUVLogInit("/dev/stderr", "", 0);
  zone_table table;
  const int skips = parse_zone_chart(std::string(args[0]), table);
  std::printf("skips=%d\n", skips);
  if (skips >= 0) {
    for (int prefix : prefixes) std::printf("%03d=%d\n", prefix, table.zone[prefix]);
  }
  return skips == 0 ? 0 : 1;
}

}  // namespace

NUVDIAG_COMMAND("zonechart", "FILE [PREFIX...]",
                "the skips of a zone chart file, then PPP=Z (0 no zone, 9 not in use) per prefix", &run_zonechart);

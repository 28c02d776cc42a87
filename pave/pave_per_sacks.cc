/*
 * Logs a package part that falls short of the run's package size, worded by how its group number
 * was collected.
 */
#include "pave/pave_per_sacks.h"

#include <cstdio>

#include "common/log.h"

namespace pave {

int per_bundle_check(const grouping_engine& engine, const pave_run& run, int32_t group_number, int32_t bundle,
                     int32_t sack, int32_t running_total) {
  // With a package size of 6, parts of 1 to 5 pieces are logged.
  if (bundle == 0 || bundle >= run.limits.package_size) return 0;
  const char* format = group_mixed_collected(engine, group_number) == 1
                           ? "OMX Split bundle=%d sack=%d running_total=%d"
                           : "ERROR small-bundle=%d sack=%d running_total=%d";
  char text[96];
  std::snprintf(text, sizeof text, format, bundle, sack, running_total);
  NUVLog(nullptr, text, nullptr);
  return -1;
}

}  // namespace pave

/*
 * Holds one process-wide hook, swapped by the setter and called by each report.
 */
#include "listproduct/progress_hook.h"

#include <utility>

namespace {

list_progress_hook& current_hook() {
  // Built on first use, so static initialisation order does not matter.
  static list_progress_hook hook;
  return hook;
}

}  // namespace

list_progress_hook set_list_progress_hook(list_progress_hook hook) {
  return std::exchange(current_hook(), std::move(hook));
}

void report_list_progress(std::int64_t done, std::int64_t total) {
  if (current_hook()) current_hook()(done, total);
}

/*
 * Keeps one process-wide hook pointer and passes each report straight to it.
 */
#include "listproduct/product_progress.h"

namespace {
orvx_progress_hook g_hook = nullptr;
}  // namespace

void set_orvx_progress_hook(orvx_progress_hook hook) { g_hook = hook; }

void report_orvx_progress(int64_t done, int64_t total) {
  if (g_hook != nullptr) g_hook(done, total);
}

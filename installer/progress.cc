/*
 * Keeps one callback and its context in plain globals; a report made while none is set does
 * nothing.
 */
#include "installer/progress.h"

namespace {

installer_progress_fn g_progress = nullptr;
void* g_context = nullptr;

}  // namespace

void installer_set_progress(installer_progress_fn fn, void* context) {
  g_progress = fn;
  g_context = context;
}

void installer_report_progress(uint64_t done, uint64_t total, const char* name) {
  if (g_progress != nullptr) g_progress(done, total, name, g_context);
}

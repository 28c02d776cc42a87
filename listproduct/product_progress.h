// The library's progress hook: a list load and a list fetch report how many
// records are done out of how many, so a caller (the diagnostic command, a
// front end) can show the work advancing.
//
// Thread-safety: none; set the hook before the export that reports.
#pragma once

#include <cstdint>

using orvx_progress_hook = void (*)(int64_t done, int64_t total);

// Sets the hook (nullptr: no reports).
void set_orvx_progress_hook(orvx_progress_hook hook);

// Reports to the hook, when one is set.
void report_orvx_progress(int64_t done, int64_t total);

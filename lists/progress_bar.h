// The progress bar of imports and exports. There is no window here: the bar
// keeps its step counter and reports each step through a callback that the
// callers of the list library set (a C++ hook, not an export).
//
// Thread-safety: one caller at a time (library state).
#pragma once

#include <cstdint>

#include "common/export.h"

// Called once per step with the step number (1 to 100) and the records done
// of the total that the stepping import or export reports.
using progress_callback = void (*)(int step, long done, long total, void* context);

// Sets (or, with nullptr, clears) the callback.
void set_progress_callback(progress_callback callback, void* context);

// Creates the bar: resets the step counter. The window argument means
// nothing here. 0.
NUV_EXPORT int NUVCreateProgressBar(int32_t* parent_window);
// Ends the bar. 1.
NUV_EXPORT int NUVDetroyProgressBar(void);

// Counts one step: steps 1 to 100 report through the callback; the 101st
// step after the creation ends the bar instead, and later steps report
// nothing until the next creation.
void step_progress_bar(long done, long total);

// The interval in records at which a run of `total` records steps the bar
// (1% of the records, at least 1).
long progress_interval(long total);

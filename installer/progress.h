// Progress of the installer's long steps (extractions and file digests),
// reported to one callback set on the installer module.
//
// Thread-safety: the installer serves one caller at a time; set the
// callback while no installer call runs.
#pragma once

#include <cstdint>

// Called with the bytes done and the total of the current step, and the
// name of the file being worked on. `done` grows from 0 to `total`.
using installer_progress_fn = void (*)(uint64_t done, uint64_t total, const char* name, void* context);

// Sets the callback (nullptr: none) and the context it is given.
void installer_set_progress(installer_progress_fn fn, void* context);

// Reports to the callback, when one is set.
void installer_report_progress(uint64_t done, uint64_t total, const char* name);

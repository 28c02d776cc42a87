// Progress of the list library's long passes over a list.
//
// The counting pass and the column analysis report the bytes they have
// read, a list load and a list fetch the records done; a front end (or the
// diagnostic command) sets a hook to show them.
// Thread-safety: one caller at a time, as every list analysis.
#pragma once

#include <cstdint>
#include <functional>

// Called with the work done so far and the whole (bytes or records, as the
// pass says), as a pass advances and once at its end.
using list_progress_hook = std::function<void(std::int64_t done, std::int64_t total)>;

// Sets the hook (an empty one for none); returns the previous one.
list_progress_hook set_list_progress_hook(list_progress_hook hook);

// Reports progress through the hook, when one is set.
void report_list_progress(std::int64_t done, std::int64_t total);

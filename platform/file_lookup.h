// Opening data files by name whatever the letter case on disk.
//
// Data installers and media give file names in either case ("NY0124.ZP4",
// "ny0124.zp4"); readers name the file in one case and find it in the
// other.
//
// Thread-safety: every function may be called from any thread.
#pragma once

#include <string>

namespace platform {

// Opens the file `name` in `folder` read-only (close-on-exec). The exact
// name is tried first; when it does not exist, the folder's entries are
// compared with `name` ignoring ASCII letter case and, of several that
// match, the first in byte order is opened. On success returns the
// descriptor, which the caller closes with close_file(), and stores the
// path opened in *opened (when not null). On failure returns -1 with errno
// set: ENOENT when no entry matches, or the error of the failing call.
// Fault injection: sys_op::open fails the call before anything is opened.
int open_nocase(const std::string& folder, const std::string& name, std::string* opened);

// Closes a descriptor. Returns false with errno set when the close fails;
// the descriptor is released either way.
bool close_file(int fd) noexcept;

}  // namespace platform

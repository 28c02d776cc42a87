// The batch programs' end of their message pipe (platform/message_pipe.h).
//
// The starter listens on a pipe; the program connects as its client and
// reports progress and its end as pipe messages: "-wait- TEXT" while it
// works, then one last "-done- ..." or "-abort- REASON".
//
// A write that fails ends the program: the starter has stopped listening,
// so nothing the program does can reach anyone. It logs
//   "ERROR: ipc_write(TEXT/LEN) rc=RC len=LEN+1 err=ERRNO SYSTEM-TEXT"
// closes the pipe and exits through pgm_exit("Orvalis Quit Listening",
// "abort"), which runs the program's abnormal cleanup.
//
// Thread-safety: every function may be called from any thread; messages
// of different threads never interleave.
#pragma once

#include <string_view>

namespace shell {

// Connects to the pipe NAME in the run folder (common/paths.h). Returns
// true, or false with errno (the caller logs and exits as its start-up
// table says).
[[nodiscard]] bool ipc_open(std::string_view name);

// Writes one message when the pipe is open; nothing when it is not.
// Returns 0; a failed write does not return (above).
int ipc_write(std::string_view text);

// Closes the pipe once; later writes do nothing.
void ipc_close();

bool ipc_is_open();

}  // namespace shell

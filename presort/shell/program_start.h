// The start and the aborts that the batch programs share.
//
// Thread-safety: start_program_shell runs in the main thread before any
// other thread starts; abort_program may be called from any thread.
#pragma once

#include <string_view>

#include "presort/shell/program_exit.h"

namespace shell {

// Names the program, starts its early log (entries written before the
// job's own log is started: switch and pipe failures), points the crash
// line at it and installs the signal trap. A trap that cannot be installed
// ends the program.
void start_program_shell(const program_spec& spec, const char* early_log);

// Connects to the pipe NAME, or logs "ERROR: ipc_open(PATH) ERRNO TEXT"
// and ends through pgm_exit("IPC Failure", "abort").
void open_pipe_or_exit(std::string_view name);

// Sends "-abort- MESSAGE", closes the pipe and ends abnormally with the
// reason (detail "abort").
[[noreturn]] void abort_program(std::string_view message, const char* reason);

}  // namespace shell

// The end of a batch program: exit codes, exit log entries and usage.
//
// A program names itself once (program_init); every exit then logs under
// that name:
//   normal    NUVLog    "NAME -- Normal Exit"                       code 0
//   abnormal  NUVLogErr -1 "NAME -- Abnormal Shutdown", reason, detail  code 1
// An abnormal exit first runs the program's cleanup (set_abnormal_cleanup),
// e.g. emptying a half-written coded list.
//
// The process ends with _exit after standard output is flushed (every
// stream at a normal exit; only stdout and stderr at an abnormal one, which
// may come from the signal trap's thread while a stream is locked): worker
// threads that still run never meet destroyed static objects. Log entries
// are already on disk (the log is closed after every entry).
//
// Thread-safety: pgm_exit may be called from any thread; the first caller
// ends the process and any other waits for that. program_init and
// set_abnormal_cleanup run before threads start.
#pragma once

#include <string>

namespace shell {

// The program's own words.
struct program_spec {
  const char* name;        // in exit and usage lines: "ravov", "Orvalis"
  const char* usage_args;  // the switch synopsis of the usage line
};

void program_init(const program_spec& spec);
const program_spec& current_program();

// Runs before every abnormal exit (nullptr: nothing). Must not exit.
void set_abnormal_cleanup(void (*cleanup)());

// Ends the program: abnormally (code 1) when detail is not empty, else
// normally (code 0). Does not return.
[[noreturn]] void pgm_exit(const char* reason, const char* detail);

// Ends with code other than 0 and 1 (presort's 99 after "PANIC EXIT"),
// logged as an abnormal shutdown.
[[noreturn]] void pgm_exit_code(int code, const char* reason, const char* detail);

// Sends "-abort- REASON" (when the pipe is open) and ends through pgm_exit
// with "Usage: NAME USAGE_ARGS" as reason and `reason` as detail (code 1).
[[noreturn]] void usage(const char* reason);

// The local time as "HH:MM:SS".
std::string time_of_day();

}  // namespace shell

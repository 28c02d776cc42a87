/*
 * Ends the program when the list writer reports a failure: the abort message is sent before the
 * pipe closes, and both precede the exit, which never returns.
 */
#include "presort/panic_exit.h"

#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"

namespace presort {
namespace {

void panic_from_writer(void*, const std::string& message) { panic_exit(message); }

}  // namespace

[[noreturn]] void panic_exit(const std::string& message) {
  shell::ipc_write("-abort- " + message);
  shell::ipc_close();
  shell::pgm_exit_code(kPanicExitCode, "PANIC EXIT", message.c_str());
}

presorted_list_sink panic_exit_sink() { return {&panic_from_writer, nullptr}; }

}  // namespace presort

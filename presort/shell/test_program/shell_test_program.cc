// A program on the program shell alone, for the shell's tests. Its
// switches run one step each, in order:
//   -l LOG   log to LOG (and crash lines too) instead of NUV_ROOT/log/tprog.log
//   -p NAME  open the pipe NAME
//   -m TEXT  send TEXT
//   -f FILE  write FILE and register it as the output a crash or an
//            abnormal exit empties
//   -e END   x normal exit, a abnormal exit, s SIGSEGV, b SIGABRT,
//            w wait for a signal after "-wait- ready",
//            q send until the reader has gone, after "-wait- ready"
//   -v [W]   verbose (its value is ignored)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/log.h"
#include "presort/shell/pipe_client.h"
#include "presort/shell/program_exit.h"
#include "presort/shell/signal_trap.h"
#include "presort/shell/switches.h"

namespace {

constexpr shell::switch_spec kSwitches[] = {
    {'l', "-l requires log path"}, {'p', "-p requires pipe name"}, {'m', "-m requires message"},
    {'f', "-f requires file"},     {'e', "-e requires end"},       {'v', nullptr},
};

int g_output = -1;

void empty_output() {
  if (g_output >= 0) (void)!ftruncate(g_output, 0);
}

[[noreturn]] void finish(std::string_view how) {
  if (how == "x") shell::pgm_exit("done", "");
  if (how == "s") raise(SIGSEGV);
  if (how == "b") abort();
  if (how == "w" || how == "q") {
    shell::ipc_write("-wait- ready");
    for (int i = 0; i < 100000; ++i) {
      if (how == "q") shell::ipc_write("-wait- still here");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  shell::pgm_exit("Test Abort", "abort");
}

}  // namespace

int main(int argc, char** argv) {
  shell::program_init({"tprog", "[-l log] [-p pipe] [-m text] [-f file] [-e end] [-v]"});
  NUVLogInit("C:\\NUV\\log\\tprog.log", "tprog", 0);
  shell::set_crash_log(nuv_log_path());
  if (!shell::install_signal_trap()) return 2;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::vector<shell::switch_value> values;
  std::string failure;
  if (!shell::parse_switches(kSwitches, args, &values, &failure)) shell::usage(failure.c_str());
  for (const shell::switch_value& v : values) {
    switch (v.letter) {
      case 'l':
        NUVLogInit(v.value.c_str(), "tprog", 0);
        shell::set_crash_log(nuv_log_path());
        break;
      case 'p':
        if (!shell::ipc_open(v.value)) {
          NUVLogErr(errno, "ipc_open()", v.value.c_str(), std::strerror(errno));
          shell::pgm_exit("IPC Failure", "abort");
        }
        break;
      case 'm':
        shell::ipc_write(v.value);
        break;
      case 'f':
        g_output = open(v.value.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (g_output < 0 || write(g_output, "partial\n", 8) != 8) shell::pgm_exit("file", "abort");
        shell::set_abnormal_cleanup(&empty_output);
        shell::set_crash_truncate_fd(g_output);
        break;
      case 'e':
        finish(v.value);
    }
  }
  shell::pgm_exit("done", "");
}

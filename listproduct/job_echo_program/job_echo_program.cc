// A stand-in for a batch program: it connects to the pipe its starter
// listens on ("ravuzid" when it runs as presort, "orvalis_qa" when -q is
// among its arguments, else "orvalis"), sends "-wait- ARGC N" and then
// "-wait- ARG" for each argument, so the starter sees every argument as the
// program received it, and ends with "-done- ".
//
// JOB_ECHO_EXIT=N in the environment makes it exit with status N before it
// connects.
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/paths.h"
#include "platform/message_pipe.h"

int main(int argc, char** argv) {
  if (const char* code = std::getenv("JOB_ECHO_EXIT"); code != nullptr && *code != '\0') return std::atoi(code);
  std::string_view self = argv[0];
  self = self.substr(self.rfind('/') + 1);
  std::string name = "orvalis";
  if (self == "presort") name = "ravuzid";
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "-q") name = "orvalis_qa";
  }
  const int fd = platform::pipe_connect(nuv_run_path(name));
  if (fd < 0) return 90;
  bool sent = platform::pipe_send(fd, "-wait- ARGC " + std::to_string(argc - 1));
  for (int i = 1; i < argc && sent; ++i) sent = platform::pipe_send(fd, std::string("-wait- ") + argv[i]);
  sent = sent && platform::pipe_send(fd, "-done- ");
  platform::pipe_close(fd);
  return sent ? 0 : 91;
}

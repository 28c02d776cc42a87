// nuvdiag job: starts a batch program on a job through the list-processing
// library's job control and prints each pipe message on its own line.
//   nuvdiag job svc ACCOUNT DESC INPUT JOBDIR SERVERS THREADS OID [QA]
//   nuvdiag job ddup LEVEL JOBDIR
// Exit status 0 after "-done-", 1 after a failed start (its result and
// text printed as "rc=R TEXT"), an "-abort-" or a failed read.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "listproduct/job_control.h"
#include "platform/message_pipe.h"
#include "tools/nuvdiag/command.h"

namespace {

// Prints the run's messages through its last one.
int print_messages(int32_t started, const char* msg) {
  if (started != 0) {
    std::printf("rc=%d %s\n", started, msg);
    return 1;
  }
  char text[platform::kPipeMessageMax];
  while (orvxMsg(text) == 0) {
    std::printf("%s\n", text);
    if (std::strncmp(text, "-done-", 6) == 0) return 0;
    if (std::strncmp(text, "-abort-", 7) == 0) return 1;
  }
  std::printf("%s\n", text);
  return 1;
}

int run_job(const std::vector<std::string_view>& args) {
  // The library's log entries go to standard error, apart from the messages.
  NUVLogInit("/dev/stderr", "", 0);
  char msg[platform::kPipeMessageMax] = {};
  const std::string_view kind = args.empty() ? "" : args[0];
  if (kind == "ddup" && args.size() == 3) {
    std::snprintf(msg, sizeof msg, "%.*s", static_cast<int>(args[1].size()), args[1].data());
    return print_messages(orvxDdup(msg, std::string(args[2]).c_str()), msg);
  }
  if (kind == "svc" && (args.size() == 8 || (args.size() == 9 && args[8] == "QA"))) {
    int threads = 0, order_id = 0;
    if (!diag_parse_int(args[6], 0, INT_MAX, threads) || !diag_parse_int(args[7], INT_MIN, INT_MAX, order_id)) {
      return diag_usage_error("job", "THREADS and OID must be numbers");
    }
    if (args.size() == 9) std::strcpy(msg, "QA");
    const int32_t t = threads, oid = order_id;
    const std::string account(args[1]), description(args[2]), input(args[3]), job_dir(args[4]), servers(args[5]);
    return print_messages(orvxSvc(msg, account.c_str(), description.c_str(), input.c_str(), job_dir.c_str(),
                                  servers.c_str(), &t, &oid),
                          msg);
  }
  return diag_usage_error("job", "expected svc ACCOUNT DESC INPUT JOBDIR SERVERS THREADS OID [QA] or ddup LEVEL JOBDIR");
}

}  // namespace

NUVDIAG_COMMAND("job", "svc ACCOUNT DESC INPUT JOBDIR SERVERS THREADS OID [QA] | ddup LEVEL JOBDIR",
                "start ovsvc or ovddup on a job and print its pipe messages", &run_job);

// nuvdiag presortread CONFIG LIST FILTER: reads a coded list (LIST_RECORD
// lines) as the presort program does, with the configuration file CONFIG and
// the -f filter bitmap FILTER, and prints
//   records=N automation=N nonautomation=N rejected=N
// The records not presorted go to rejects.csv in the current folder, as a
// run writes them to its work folder. Log entries (integrity failures, the
// reader's errors) go to standard error. Exit 0 when the list was read
// whole; 1 when the configuration, the list or rejects.csv failed.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "presort/core/presort_input.h"
#include "presort/core/presort_rejects.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_presort.h"

namespace {

constexpr std::string_view kName = "presortread";

int run_presortread(const std::vector<std::string_view>& args) {
  if (args.size() != 3) return diag_usage_error(kName, "give CONFIG LIST FILTER");
  int filter = 0;
  if (!diag_parse_int(args[2], INT_MIN, INT_MAX, filter)) return diag_usage_error(kName, "FILTER must be a number");
  if (!diag_read_presort_config(args[0])) return 1;
  const std::string list_path(args[1]);
  std::FILE* list = platform::open_file(list_path.c_str(), "rb");
  if (list == nullptr) {
    std::perror(list_path.c_str());
    return 1;
  }
  std::FILE* rejects = platform::open_file(kRejectsFile, "wb");
  if (rejects == nullptr) {
    std::perror(kRejectsFile);
    std::fclose(list);
    return 1;
  }
  presort_pieces pieces;
  const int64_t read = read_delimited(list, filter, rejects, pieces);
  std::fclose(list);
  const bool closed = std::fclose(rejects) == 0;
  if (read < 0 || !closed) {
    std::fprintf(stderr, "nuvdiag presortread: read_delimited %lld%s\n", static_cast<long long>(read),
                 closed ? "" : ", rejects.csv not written");
    return 1;
  }
  std::printf("records=%lld automation=%lld nonautomation=%lld rejected=%lld\n", static_cast<long long>(pieces.records),
              static_cast<long long>(pieces.automation_count), static_cast<long long>(pieces.nonautomation_count),
              static_cast<long long>(pieces.rejected));
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("presortread", "CONFIG LIST FILTER",
                "reads a coded list as the presort does: records, automation, non-automation and rejected counts",
                &run_presortread);

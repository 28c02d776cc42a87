// nuvdiag orvxcnt and orvxsnf: the list library's count and column
// analysis of an input list, with their progress in bytes read.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "listproduct/column_analysis.h"
#include "listproduct/list_analysis.h"
#include "listproduct/progress_hook.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/diag_escape.h"

namespace {

// Prints "progress DONE/TOTAL bytes" for every report of the pass.
class progress_printer {
 public:
  progress_printer()
      : previous_(set_list_progress_hook([](std::int64_t done, std::int64_t total) {
          std::printf("progress %" PRId64 "/%" PRId64 " bytes\n", done, total);
        })) {}
  ~progress_printer() { set_list_progress_hook(previous_); }

 private:
  list_progress_hook previous_;
};

struct counted {
  std::string message;
  int32_t records = 0, record_length = 0, min_fields = 0, max_fields = 0, quoted = 0;
  char qualifier[ORVX_CHAR_TEXT_SIZE] = "";
  char delimiter[ORVX_CHAR_TEXT_SIZE] = "";
};

counted count(const std::string& path) {
  counted c;
  char msg[ORVX_MESSAGE_SIZE] = {};
  c.message = orvxCnt(path.c_str(), &c.records, &c.record_length, &c.min_fields, &c.max_fields, &c.quoted,
                      c.qualifier, c.delimiter, msg);
  return c;
}

// nuvdiag orvxcnt FILE: "records=N reclen=R minfields=A maxfields=B
// quoted=Q qual=C delim=C msg=TEXT" (qual, delim and msg escaped); status
// 1 when the message is not empty.
int run_orvxcnt(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("orvxcnt", "expects FILE");
  counted c;
  {
    progress_printer progress;
    c = count(std::string(args[0]));
  }
  std::printf("records=%d reclen=%d minfields=%d maxfields=%d quoted=%d qual=%s delim=%s msg=%s\n", c.records,
              c.record_length, c.min_fields, c.max_fields, c.quoted, escaped(c.qualifier).c_str(),
              escaped(c.delimiter).c_str(), escaped(c.message).c_str());
  orvxFini();
  return c.message.empty() ? 0 : 1;
}

// nuvdiag orvxsnf FILE: counts the list, then prints orvxSnf's lines (CR
// LF ends as LF); status 1 when the count or the analysis failed.
int run_orvxsnf(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return diag_usage_error("orvxsnf", "expects FILE");
  const std::string path(args[0]);
  progress_printer progress;
  const counted c = count(path);
  if (!c.message.empty()) {
    std::printf("msg=%s\n", escaped(c.message).c_str());
    orvxFini();
    return 1;
  }
  std::vector<char> out(static_cast<std::size_t>(c.max_fields + 1) * 256 + 1024);
  const int result = orvxSnf(path.c_str(), out.data());
  std::string lines(out.data());
  for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
  std::fputs(lines.c_str(), stdout);
  orvxFini();
  return result == 0 ? 0 : 1;
}

NUVDIAG_COMMAND("orvxcnt", "FILE", "the count of an input list: records, fields, qualifier and delimiter",
                &run_orvxcnt);
NUVDIAG_COMMAND("orvxsnf", "FILE", "the column analysis of a delimited input list, one line a column",
                &run_orvxsnf);

}  // namespace

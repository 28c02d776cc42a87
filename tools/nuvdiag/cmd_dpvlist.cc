// nuvdiag dpvlist FILE: the answer of nuvdiag dpv for every line of FILE,
// with the DPV data opened once (the sections of every ZIP of the file).
// A line is "TYPE<TAB>ZIP+4<TAB>PRIMARY<TAB>SECONDARY" (TYPE: the record
// type letter and flags, as --type; SECONDARY may be empty); each gives
// one line "BYTE\tFOOTNOTES\tVACANT\tNOSTAT", in file order. Data options
// as nuvdiag dpv. Exit 2 for a line of another form, naming it.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/split_fields.h"
#include "refdata/dpv_tables.h"
#include "tools/nuvdiag/command.h"
#include "tools/nuvdiag/data_options.h"
#include "tools/nuvdiag/dpv_query.h"

namespace {

constexpr const char* kName = "dpvlist";

// The questions of the file, or what is wrong with it.
std::string read_questions(const std::string& path, std::vector<dpv_question>* questions) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::vector<std::string> fields = split_tabs(line);
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (fields.size() != 4 || fields[0].empty()) return where + "not TYPE, ZIP+4, PRIMARY and SECONDARY";
    dpv_question q;
    if (const std::string wrong = parse_dpv_question(fields[1], fields[2], fields[3], &q); !wrong.empty()) {
      return where + wrong;
    }
    q.type = fields[0];
    questions->push_back(std::move(q));
  }
  return "";
}

int run_dpvlist(const std::vector<std::string_view>& args) {
  data_options o;
  const std::string bad = parse_data_options(args, {.file_mode = true, .dpv = true}, &o);
  if (!bad.empty()) return diag_usage_error(kName, bad);
  if (o.rest.size() != 1) return diag_usage_error(kName, "give FILE");
  std::vector<dpv_question> questions;
  if (const std::string wrong = read_questions(o.rest[0], &questions); !wrong.empty()) {
    return diag_usage_error(kName, wrong);
  }
  NUVLogInit("/dev/stderr", "", 0);
  if (!questions.empty() && !open_dpv_for(o, questions)) return 1;  // logged
  for (const dpv_question& q : questions) std::printf("%s\n", dpv_answer(q).c_str());
  if (!questions.empty()) (void)dpv_tables_close();
  return 0;
}

}  // namespace

NUVDIAG_COMMAND(kName, "[--dir D|--config F] --version MMYY [--file-mode] [--full] FILE",
                "nuvdiag dpv for each line \"TYPE<TAB>ZIP+4<TAB>PRIMARY<TAB>SECONDARY\" of FILE, the data opened once",
                &run_dpvlist);

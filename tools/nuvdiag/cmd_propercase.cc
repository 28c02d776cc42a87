// nuvdiag propercase name|address|last TEXT...: the line TEXT (the words
// given, joined by blanks) proper-cased as a name line, an address line or
// a last line, as the group files show it.
#include <cstdio>
#include <string>
#include <vector>

#include "presort/core/proper_case.h"
#include "tools/nuvdiag/command.h"

namespace {

constexpr std::string_view kName = "propercase";

struct mode_word {
  std::string_view word;
  case_mode mode;
};

constexpr mode_word kModes[] = {
    {"name", case_mode::name}, {"address", case_mode::address}, {"last", case_mode::last_line}};

int run_propercase(const std::vector<std::string_view>& args) {
  if (args.size() < 2) return diag_usage_error(kName, "give name|address|last TEXT");
  const mode_word* mode = nullptr;
  for (const mode_word& m : kModes) {
    if (m.word == args[0]) mode = &m;
  }
  if (mode == nullptr) return diag_usage_error(kName, "the mode is name, address or last");
  std::string line(args[1]);
  for (size_t i = 2; i < args.size(); ++i) line.append(" ").append(args[i]);
  ProperCase(line, mode->mode);
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

NUVDIAG_COMMAND("propercase", "name|address|last TEXT", "the line TEXT proper-cased as a name, address or last line",
                &run_propercase);

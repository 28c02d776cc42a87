// nuvdiag: runs one function of the system from the command line.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/nuvdiag/command.h"

// Finds the command named by the first argument in a shared table, runs it with the remaining
// arguments and returns its result as the exit code. The table is a static inside a function,
// built on the first call, so entries can be added through the returned reference even before main
// starts. The helpers for usage errors, numbers and HOST:PORT text are shared by the commands, and
// 2 is the exit code for wrong usage throughout.
std::vector<diag_command>& diag_commands() {
  static std::vector<diag_command> commands;
  return commands;
}

// Returns the exit code as well as printing, so a command can end with a return of this call.
int diag_usage_error(std::string_view name, std::string_view message) {
  std::fprintf(stderr, "nuvdiag %.*s: %.*s\n", int(name.size()), name.data(), int(message.size()),
               message.data());
  return 2;
}

// The whole text must be the number: "12x" stops at x and is refused, as are a leading blank or
// plus sign. The value may have been overwritten even when the result is false.
bool diag_parse_int(std::string_view text, int low, int high, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Splits at the last colon, so a host may hold colons itself: "::1:3306" gives "::1" and "3306".
// An empty host or port is refused and leaves both outputs untouched. The port is not checked to
// be a number.
bool diag_split_host_port(std::string_view text, std::string& host, std::string& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  return true;
}

namespace {

void print_help(std::FILE* out) {
  // Sorts a copy, so printing the help leaves the table in its order of registration.
  std::vector<diag_command> sorted = diag_commands();
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::fprintf(out, "usage: nuvdiag COMMAND [ARGS...]\n\ncommands:\n");
  for (const diag_command& c : sorted) {
    std::string head = std::string(c.name) + " " + std::string(c.args);
    std::fprintf(out, "  %-34s %.*s\n", head.c_str(), int(c.summary.size()), c.summary.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    print_help(stderr);
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    print_help(stdout);
    return 0;
  }
  // With two entries of the same name the one added first runs.
  for (const diag_command& c : diag_commands()) {
    if (c.name == name) {
      // The views point into argv, which outlives the command.
      std::vector<std::string_view> args(argv + 2, argv + argc);
      return c.run(args);
    }
  }
  std::fprintf(stderr, "nuvdiag: unknown command '%s' (see nuvdiag help)\n", argv[1]);
  return 2;
}

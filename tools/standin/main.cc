// standin MODE ARGS...: plays an outside party of the system (modes.h).
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/standin/modes.h"

namespace {

// The first row whose name equals the argument wins, and the usage text follows this order; a mode
// without a row cannot be reached.
constexpr standin_mode kModes[] = {
    {"line", "--port-file F [switches]: record replies for list certification", &run_line_mode},
    {"burst", "--port-file F [--version MMYY] [--delay-us N] [--bad-ack N] [--bad-digest N] [--short-result] "
              "[--close-after N] [--log FILE]",
     &run_burst_mode},
    {"listsvc", "--port-file F [--answer OK|NO] [--log FILE] [--time TEXT]", &run_listsvc_mode},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const standin_mode& m : kModes) {
      // With argc 2 both pointers are equal, so the mode gets an empty list and returns 2 for want
      // of a port file.
      if (m.name == argv[1]) return m.run(std::vector<std::string_view>(argv + 2, argv + argc));
    }
  }
  std::fprintf(stderr, "usage:\n");
  for (const standin_mode& m : kModes) {
    // The precision bounds each print, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "  standin %.*s %.*s\n", int(m.name.size()), m.name.data(), int(m.synopsis.size()),
                 m.synopsis.data());
  }
  return 2;
}

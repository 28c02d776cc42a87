// standin MODE [ARGS]: a stand-in for the address server on loopback.
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/standin/modes.h"

namespace {

constexpr standin_mode kModes[] = {
    {"line", "--port-file F [switches]: record replies for list certification", &run_line_mode},
};

int usage() {
  std::fprintf(stderr, "usage: standin MODE [ARGS]\n");
  for (const standin_mode& m : kModes) {
    std::fprintf(stderr, "  %.*s %.*s\n", int(m.name.size()), m.name.data(), int(m.summary.size()), m.summary.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  for (const standin_mode& m : kModes) {
    if (m.name == name) return m.run(std::vector<std::string_view>(argv + 2, argv + argc));
  }
  return usage();
}

// listgen: generates the data of list-processing tests.
//
//   listgen input N SEED OUTDIR [--fixed]
//   listgen tables DIR
//   listgen coded N SEED OUTDIR [--dup-rate R] [--odd]
//
// Exit status: 0 done, 1 failed, 2 bad arguments.
#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/listgen/modes.h"

namespace {

constexpr listgen_mode kModes[] = {
    {"input", "N SEED OUTDIR [--fixed]", &run_input_mode},
    {"tables", "DIR", &run_tables_mode},
    {"coded", "N SEED OUTDIR [--dup-rate R] [--odd]", &run_coded_mode},
};

int usage() {
  std::fputs("usage:\n", stderr);
  for (const listgen_mode& m : kModes) {
    std::fprintf(stderr, "  listgen %.*s %.*s\n", int(m.name.size()), m.name.data(), int(m.usage.size()),
                 m.usage.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  for (const listgen_mode& m : kModes) {
    if (m.name == name) return m.run(std::vector<std::string_view>(argv + 2, argv + argc));
  }
  return usage();
}

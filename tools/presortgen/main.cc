// presortgen: generates the data of presort tests and benchmarks.
//
//   presortgen tables --zips FILE --root DIR [--seed N] [--states ST,...]
//   presortgen pieces --zips FILE --job DIR --count N --seed S --origin ZIP5
//                     [--malformed P] [--stage FILE] [--near-each N]
//
// Exit status: 0 done, 1 failed, 2 bad arguments.
#include <cstdio>
#include <string_view>

#include "tools/presortgen/presortgen.h"

namespace {

struct presortgen_command {
  std::string_view name;
  std::string_view usage;
  int (*run)(int argc, char** argv);  // argv[0] is the name
};

constexpr presortgen_command kCommands[] = {
    {"tables", "--zips FILE --root DIR [--seed N] [--states ST,...]", &presortgen_tables},
    {"pieces", "--zips FILE --job DIR --count N --seed S --origin ZIP5 [--malformed P] [--stage FILE] [--near-each N]",
     &presortgen_pieces},
};

int usage() {
  std::fputs("usage:\n", stderr);
  for (const presortgen_command& c : kCommands) {
    std::fprintf(stderr, "  presortgen %.*s %.*s\n", int(c.name.size()), c.name.data(), int(c.usage.size()),
                 c.usage.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const presortgen_command& c : kCommands) {
    if (c.name == argv[1]) return c.run(argc - 1, argv + 1);
  }
  return usage();
}

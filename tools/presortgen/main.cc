// presortgen: generates the data of presort tests and benchmarks.
//
//   presortgen pieces --zips FILE --job DIR --count N --seed S --origin ZIP5
//                     [--malformed P] [--stage FILE]
//
// Exit status: 0 done, 1 failed, 2 bad arguments.
#include <cstdio>
#include <string_view>

#include "tools/presortgen/pieces.h"

namespace {

struct presortgen_command {
  std::string_view word;
  int (*run)(int argc, char** argv);  // argv[0] is the word
};

constexpr presortgen_command kCommands[] = {
    {"pieces", &presortgen_pieces},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const presortgen_command& c : kCommands) {
      if (c.word == argv[1]) return c.run(argc - 1, argv + 1);
    }
  }
  std::fputs("usage: presortgen pieces ...\n", stderr);
  return 2;
}

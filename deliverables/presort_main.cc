// The presort program. Its run is built with its subsystem; until then it
// says so and ends abnormally.
#include <cstdio>

int main() {
  std::fputs("presort: not built yet\n", stderr);
  return 1;
}

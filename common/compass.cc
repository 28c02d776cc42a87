#include "common/compass.h"

#include <cstring>

namespace {

// The directionals in compass order, clockwise from north: neighbours in
// this circle are adjacent.
constexpr const char* kCompass[8] = {
    "N",
    "NE",
    "E",
    "SE",
    "S",
    "SW",
    "W",
    "NW",
};

int compass_index(const char* d) {
  if (d == nullptr) return -1;
  for (int i = 0; i < 8; ++i) {
    if (std::strcmp(d, kCompass[i]) == 0) return i;
  }
  return -1;
}

}  // namespace

int dir_adjacent(const char* a, const char* b) {
  const int i = compass_index(a);
  const int j = compass_index(b);
  if (i < 0 || j < 0) return 0;
  const int step = (i - j + 8) % 8;
  return step == 1 || step == 7 ? 1 : 0;
}

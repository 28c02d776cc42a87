// Adjacent directionals: one compass step apart, round the circle.
#include "common/compass.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs are checked in both orders, so a neighbour gives a step of 1 one way and 7 the other: N
// with NE is 7, NE with N is 1.
TEST(DirAdjacent, OneCompassStepApart) {
  struct Case {
    const char* a;
    const char* b;
    int adjacent;
  };
  const Case cases[] = {{"N", "NE", 1},     {"N", "NW", 1},    {"NE", "E", 1},    {"NW", "W", 1}, {"S", "SE", 1},
                        {"S", "SW", 1},     {"SE", "E", 1},    {"SW", "W", 1},    {"E", "NE", 1}, {"W", "NW", 1},
                        {"N", "E", 0},      {"N", "S", 0},     {"NE", "NW", 0},   {"N", "N", 0},  {"", "N", 0},
                        {"NORTH", "NE", 0}, {nullptr, "N", 0}, {"N", nullptr, 0}, {"n", "NE", 0}};
  for (const Case& c : cases) {
    // A std::string cannot be built from a null pointer, so the null cases are traced by a word
    // instead.
    SCOPED_TRACE(std::string(c.a ? c.a : "null") + " " + (c.b ? c.b : "null"));
    EXPECT_EQ(dir_adjacent(c.a, c.b), c.adjacent);
    EXPECT_EQ(dir_adjacent(c.b, c.a), c.adjacent) << "the relation is symmetric";
  }
}

}  // namespace

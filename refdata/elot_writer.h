// Writing eLOT section files (the reference-data generator builds its test
// data with it).
//
// The writer takes each route's entries in the order the reader should
// find them and chooses the word kinds (elot_format.h): kind 0 for one
// add-on and every delivery point, kind 1 for a run of entries of one
// add-on with delivery point ranges (up to 255 a word), kind 2 for an
// add-on range followed directly by the next add-on range, kind 3 for any
// other add-on range. An add-on range covers every delivery point (0 to
// 99).
//
// Thread-safety: pure functions, callable from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "refdata/elot.h"

struct elot_route {
  int zip = 0;                      // the five-digit ZIP, as a number
  char type = 'C';                  // 'B', 'C', 'H' or 'R'
  int number = 0;                   // 0 to 999
  std::vector<elot_entry> entries;  // add-ons 0 to 9999; sequences with bit 14 clear, up to 0xBFFF
};

// Encodes a section file holding routes, all of one section (ZIP / 1000).
// Returns false with *error set when a route cannot be encoded.
[[nodiscard]] bool elot_encode_section(std::span<const elot_route> routes, std::vector<uint8_t>* file,
                                       std::string* error);

// Encodes and writes a section file at path.
[[nodiscard]] bool elot_write_section(const std::string& path, std::span<const elot_route> routes, std::string* error);

// The regions of the regional database files, and the states of each.
#pragma once

#include <string_view>

struct install_region {
  std::string_view code;    // "NS", "SS", "WS", "CA"
  std::string_view states;  // state codes, separated by blanks
};

// The regions, one per row (region_table.cc).
extern const install_region install_regions[4];

// The region of `code`, or nullptr.
const install_region* find_install_region(std::string_view code);

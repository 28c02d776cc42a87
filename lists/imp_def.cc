/*
 * Puts a description into its empty state.
 */
#include "lists/imp_def.h"

#include <algorithm>
#include <cstring>
#include <iterator>

void imp_def_reset(imp_def& def) {
  std::memset(&def, 0, sizeof def);
  // Column 0 is a real column, so the zeros just written cannot mean "not declared".
  std::ranges::fill(def.field_column, -1);
  std::ranges::fill(def.overlay_column, -1);
  std::ranges::fill(def.general_column, -1);
  std::ranges::fill(def.general_overlay_column, -1);
  std::ranges::fill(def.dpv_column, -1);
  std::ranges::fill(def.lacs_column, -1);
  std::ranges::fill(def.pave_column, -1);
  std::ranges::fill(def.flag_column, -1);
}

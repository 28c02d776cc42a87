// What the parser hands to its address composition step.
#pragma once

#include "lists/imp_def.h"

// 0-based description line of each declaration, -1 when none: by id 1-46
// at [id - 1], overlaid input fields by id 1-15.
struct declared_lines {
  int field[kFieldSlots];
  int overlay[kOverlaySlots];
};

// Works out the import and export address lines, suitability, the raw
// recipe and the address-line list (lists/address_composition.cc). Returns
// 0 or -27 to -30 with *bad_line set. untaken receives the declared general
// lines that no search took.
[[nodiscard]] int compose_addresses(imp_def& def, const declared_lines& lines, bool verbose, int* bad_line,
                                    bool (&untaken)[kGeneralSlots]);

// The raw address recipe and the address-line list; the parser's summary
// notes come between the composition and this step.
void build_raw_recipe(imp_def& def, const bool (&untaken)[kGeneralSlots]);

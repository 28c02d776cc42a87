// The bar table of the Intelligent Mail barcode: which character bit raises
// each bar's descender and ascender.
#pragma once

#include <cstdint>

#include "presort/core/imb_code.h"

struct imb_bar {
  char descender_character;  // 'A' .. 'J'
  uint8_t descender_bit;     // 0 .. 12
  char ascender_character;   // 'A' .. 'J'
  uint8_t ascender_bit;      // 0 .. 12
};

extern const imb_bar kImbBars[kImbBarCount];

// The split of an input last line into its city-and-state words and its
// ZIP, for the burst result line of an address without a chosen candidate.
//
// Pure function; any thread may call it with buffers of its own.
#pragma once

#include <cstddef>

#include "common/address_lines.h"

// A ZIP as written: 5 digits, 9 digits or "ZIP-ZIP4", and its NUL.
constexpr std::size_t kZipLineZipSize = 11;

// Splits `line` (null counts as empty) at its last word. When that word is
// a ZIP (5 digits, 9 digits, or 5 digits, a hyphen and 4 digits), zip gets
// it as written and city_state the words before it; otherwise zip is empty
// and city_state holds every word. city_state has its words joined by
// single blanks, cut to fit. Returns 1 when city_state is not empty; else 0
// (an empty line, or a ZIP alone) with both outputs empty.
int split_zip_line(const char* line, char (&city_state)[kAddressLineSize], char (&zip)[kZipLineZipSize]) noexcept;

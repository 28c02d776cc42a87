// The city/ZIP table of column analysis, czp.dat in $NUV_ROOT/bin (either
// letter case): contiguous 48-byte records, no line ends, sorted by ZIP,
// read whole into memory on first use.
//
//   OFFSET SIZE FIELD
//   0      5    ZIP5 (digits)
//   5      2    state code
//   7      28   city name, padded with blanks
//   35     13   abbreviated city name, padded with blanks
//
// A failed load is logged ("init_czp()", codes -11 to -17) and disables
// the table for the life of the process: every ZIP is then invalid.
//
// Thread-safety: one caller at a time.
#pragma once

#include <string>
#include <string_view>

#include "dedupe/name_tables.h"

extern const name_table_layout czp_layout;

// Loads czp.dat once; 0 or -11 to -17 (name_table_status less 10).
[[nodiscard]] int init_czp();
// Forgets the table, so that a test loads it again.
void reset_czp();

// One record of czp.dat, blanks at the ends of the names removed.
struct czp_record {
  std::string_view zip;
  std::string_view state;
  std::string_view city;
  std::string_view abbreviation;
};

// The record of a 5-digit ZIP; false when the table lacks it or is not
// loaded. The last ZIP looked up is remembered.
bool czp_lookup(std::string_view zip5, czp_record* record);

// A valid ZIP: 5 or 9 digits, or 5 digits, a hyphen and 4 digits, whose
// first five are in czp.dat. *zip5 gets those five.
bool valid_zip(std::string_view text, std::string* zip5);

// Whether a city text agrees with a ZIP: similar to its city name (70 or
// more), or to its abbreviated name when the name is longer than 13; else,
// once, the same tests after cutting a final blank and state code from a
// city text of at most 31 characters. *state_cut tells whether that cut
// was made for the agreement.
bool city_agrees(std::string_view city, std::string_view zip5, bool* state_cut);

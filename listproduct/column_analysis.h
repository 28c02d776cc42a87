// Column analysis of a delimited input list: each value classified by its
// shape and by the reference tables (czp.dat, the state codes, the firm
// word table, titles, the first-name table, Puerto Rico urbanization
// words), the classes counted per column, and a role guessed per column
// (NAME, ADDR, LAST, STC, ZIP, CTY, KEY).
//
// Exports of the list-processing library (numbers by pointer, 32-bit).
// Thread-safety: none; one caller at a time, all state is process-wide.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/export.h"

// One column's statistics over the records after the first.
struct column_statistics {
  std::string sample;        // the first record's value, or the first non-empty one after it
  std::int64_t empty = 0;    // empty or missing values
  std::int64_t one_word = 0;
  int min_words = 0;
  int max_words = 0;
  std::int64_t alpha = 0, numeric = 0, mixed = 0;
  // Type letters counted in address-bearing records.
  std::int64_t business = 0, individual = 0, address = 0, state = 0, zip = 0, last_line = 0, city = 0;
  std::int64_t filled_in_address_records = 0;
  std::int64_t city_hits = 0;  // agreements as the city of a ZIP
  std::string role;            // at most 4 characters; empty for none
};

// The statistics of the last orvxSnf, one per column.
const std::vector<column_statistics>& column_statistics_list();
// Records after the first of the last orvxSnf.
std::int64_t column_analysis_records();
void clear_column_statistics();

// A value's shape: trimmed, squeezed and upper-cased; letters, digits and
// # & ( ) / kept; runs of blanks or of hyphens squeezed to one; a '.'
// before a digit kept, any other '.' and every ',' a blank; everything else
// dropped; no final blank.
std::string shape_value(std::string_view value);

// Classes of a shaped value's words and of the value.
enum value_type : char {
  VALUE_ALPHA = 'a',    // every word letters only
  VALUE_NUMERIC = 'i',  // one word of digits, '-' and '.'
  VALUE_MIXED = 'b',    // anything else
};
char value_type_of(const std::vector<std::string>& words);

// Analyses every record of the list counted last by orvxCnt (its qualifier
// and delimiter): writes one line per column into `out` (at least 256
// bytes a column) "COLUMN\tEMPTY\tONE-WORD\tMIN\tMAX\tALPHA\tNUMERIC\tMIXED\t
// B\tI\tA\tS\tZ\tL\tC\tROLE\r\n", writes each column's values to
// $NUV_ROOT/log/columns/c_NNN, and leaves the list open for orvxScroll.
// Returns 0; 1 when a record was not read (the lines still written); -1
// with "ERROR: address list (PATH) open failure errno = N" in out when the
// list cannot be opened. At most 512 columns are analysed.
NUV_EXPORT int orvxSnf(const char* path, char* out);

// The text of one column (from 1) into `out` (at least 256 bytes): its
// role, density and shares; returns its sample value (owned by the
// library, valid until the next orvxSnf or orvxFini), empty for a column
// that does not exist.
NUV_EXPORT const char* orvxCol(const int32_t* column, char* out);

// Compares two name columns (from 1): 1 when the first holds more
// individual names than the second, 0 otherwise, -1 when either column's
// density is below 0.05 percent. The comparison's text goes to `out` (at
// least 256 bytes).
NUV_EXPORT int orvxNameOrderCheck(const int32_t* first, const int32_t* second, char* out);

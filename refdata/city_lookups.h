// City and ZIP lookups by key: the small one-statement lookups of the
// per-state tables zp5_N and cty_N and of the name tables cnm and county.
//
// Every lookup returns 0 or a count on success, and on failure -1 (the
// statement failed or was refused), -2 (no result set) or -3 (not the one
// row expected: "Expecting one row" unless another text is named), each
// logged with the statement under "fx()". Outputs are set first: keys to
// -1, texts to empty, flags to 0, so a failed lookup leaves them so.
//
// Thread-safety: the calling thread's connection and buffers only.
#pragma once

#include <cstddef>

// Text sizes of the names the lookups give out.
constexpr std::size_t kCityNameSize = 29;    // cnm.nam: 28 characters
constexpr std::size_t kCountyNameSize = 26;  // county.nam: 25 characters
constexpr std::size_t kZipTextSize = 6;      // five digits

// The name of a city (one row). 0 or a failure code.
[[nodiscard]] int Apc2Cty(int city_key, int state_key, char (&name)[kCityNameSize]);

// The only ZIP of a city, of the finance number when it is not 0 (one
// row): its key and its five digits. 0 or a failure code.
[[nodiscard]] int Apc2SngZipFno(int state_key, int city_key, int finance, int* zip_key, char (&zip)[kZipTextSize]);

// What Apz2CtyZip gives for a ZIP key.
struct apz_city {
  int city_key = -1;
  int unique_zip = 0;  // 1 when the ZIP's svc has bit 128
  char zip[kZipTextSize] = {};
  int county = 0;  // county number; 0 when NULL
  char city_name[kCityNameSize] = {};
  int name_key = -1;          // cnm of the city name
  int abbreviation_key = -1;  // cnm of its abbreviation; -1 none
  char abbreviation[kCityNameSize] = {};
};

// The city of a ZIP key and, when it has one, its abbreviation's name (one
// row each). 0 or a failure code.
[[nodiscard]] int Apz2CtyZip(int state_key, int zip_key, apz_city* out);

// The county name of a state code and a county number (one row). 0 or a
// failure code.
[[nodiscard]] int Cnty2County(const char* state_code, int county, char (&name)[kCountyNameSize]);

// The finance numbers and groups of a city.
struct city_detail {
  static constexpr int kPairs = 4;  // (finance number, group) pairs held
  int rows = 0;
  int group = -1;                       // group of the first row
  int finance = -1;                     // the finance number with one row; -1 with several
  int several = 0;                      // 1 with several rows
  char finance_list[kPairs * 12] = {};  // every held finance number, "%d" then ",%d"
};

// Reads the distinct (fno, apg) pairs of a city; at most the first four
// are held. Returns the number of rows; -99 at once for state key -1 or
// city key -1 or -2; no row: -3 logged "No ROWS"; or a failure code.
[[nodiscard]] int CtyDetail(int state_key, int city_key, city_detail* out);

// The number of rows that make `name` a valid city name for the ZIP key:
// non-postal names of the ZIP united with the name of the ZIP's city (0
// when the name is not valid for the ZIP), or a failure code. The first
// argument is not used.
[[nodiscard]] int ValidCityName4Zip(int unused, int state_key, int zip_key, const char* name);

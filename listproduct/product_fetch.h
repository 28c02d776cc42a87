// Writing a loaded list back to files.
//
// Mode 0 (orvxFetchCsv) writes into the order directory $NUV_ROOT/OV_out/OID
// (or $NUV_ROOT/ZT_out/APR when the order id is 0): ps3553.dat, psr.dat
// (only when the run's psr text is not empty), a_list.csv with every
// record, the nine category files 0nz.csv .. 8au.csv with the records of
// their category, and csz_list.csv with the records of category 2 and up,
// their last line split into city, state and ZIP fields. Mode 1
// (orvxFetchUniversal) writes $NUV_ROOT/tmp/universal_list.csv with the
// columns f1, f3 .. f7 and u1 on.
//
// Every line is written field by field with the product CSV rule and ends
// with CR LF, so a list loaded from a_list.csv comes back byte for byte
// where no byte is above 127 (such a field is quoted on the way back).
//
// Thread-safety: none (the process's one connection).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum fetch_mode : int { kFetchList = 0, kFetchUniversal = 1 };

// Returns 0, or -1 .. -12 as the export tables say (logged with
// "ERROR: fetch_csv()"). A list without a catalogue row gives -3.
// REQUIRES: product_connected().
[[nodiscard]] int fetch_csv(int apr, int oid, fetch_mode mode);

// The directory of a fetched list.
std::string fetched_list_dir(int apr, int oid);

// The file name of each category (0nz.csv .. 8au.csv).
extern const char* const kCategoryFiles[9];

// Creates the nine category files in `dir` ("wb"), in category order.
// Returns them, or an empty vector after logging "auto_open.fopen()" with
// the first file that failed (the ones made before it are closed).
std::vector<std::FILE*> auto_open(const std::string& dir);

// The last line split for csz_list.csv: city, state and ZIP of a last line
// "CITY ST ZIP" (ZIP of 5 characters for categories 2 and 3, of 10 for 4
// to 8), cut at the blank places before the ZIP and before the state.
// False when the last line is too short for the cuts (or the category is
// below 2).
bool split_last_line(std::string_view last_line, int category, std::string* city, std::string* state,
                     std::string* zip);

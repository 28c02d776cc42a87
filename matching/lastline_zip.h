// The ZIP code of the last line: its written forms and its city and state
// in the reference data (or the state whose ZIP-move table holds it).
//
// Works on the calling thread's record r and its connection; no locks.
#pragma once

#include <cstddef>

#include "matching/cityzip.h"
#include "refdata/zip_state_lookups.h"

struct thread_record;

// A ZIP as the last token writes it.
struct zip_form {
  char zip[ZIP_SIZE] = {};     // 5 digits
  char addon[ZIP4_SIZE] = {};  // 4 digits, empty when none or "0000" or "9999"
};

// Reads the ZIP forms of a token: "12345-6789", "123456789", "12345", and
// 3 or 4 digits whose leading zeros were lost ("501"), for which the token
// itself (token_size bytes) is rewritten "00501". False, with nothing
// changed, for any other text.
bool read_zip_form(char* token, std::size_t token_size, zip_form* out);

// Takes the city and state that Zip2CtyState found for a ZIP into cz:
// state, city and ZIP keys, finance number, group, the unique, service
// class 16 and several-finance flags, city name, state code and
// abbreviation. The other fields stay.
void take_zip_city_state(cityzip_record& cz, const zip_city_state& z);

// Resolves the ZIP of the last token into r.zip_cz (Zip2CtyState): the ZIP
// token, the ZIP5 and ZIP+4 texts, zip_move_state, zip_not_loaded, the
// unique-ZIP fields and the single ZIP of a city with one finance number.
// A ZIP in no zp5 table of its candidate states is looked for in their
// ZIP-move tables (zmv_N, a missing table counting as no rows): found
// there, zip_cz holds only that state and the ZIP text; then, and whenever
// the ZIP is not found, the state token becomes the last token. Returns 1
// when the ZIP was resolved (in the data or through a ZIP move), else 0. A
// failed lookup is logged under "ResolveZipcode()" with the lookup's name
// and sets r.data_failure; the ZIP then counts as not found.
int ResolveZipcode(thread_record& r);

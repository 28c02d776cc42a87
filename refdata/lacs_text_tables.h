// Lookups in the LACSLink text tables that finish a conversion: the city of
// a last line number (llk_cln.dat), the side of a ZIP+4 (llk_leftrite.txt)
// and the urbanization of a ZIP+4 (llk_urbx.lst); lacs_format.h has their
// layouts.
//
// Keys shorter than their field are not found. A table not loaded finds
// nothing.
//
// Thread-safety: any thread between lax_cln_open and lax_close; the tables
// are only read.
#pragma once

// The state code and city name (trailing blanks removed) of last line
// number `last_line` (its 6 characters, blanks kept). False, with both
// outputs empty, when no record has it.
bool lax_city(const char* last_line, char (&state)[3], char (&city)[14]);

// The side letter ('L' or 'R') of ZIP+4 `zip4` (9 digits), or 0 when the
// table has none.
char lax_side(const char* zip4);

// The urbanization name (trailing blanks removed) of ZIP+4 `zip4`. False,
// with name empty, when the table has none.
bool lax_urbanization(const char* zip4, char (&name)[29]);

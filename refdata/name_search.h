// Street and firm name searches of the matching engine.
//
// They find the street records and firm rows whose names the address
// spells, within the area of the current search (lookup_scope.h: state
// key, group, the ZIP selection and its order, scope kind, the address's
// ZIP key, the service flags of SetFno, and Puerto Rico mode from the
// common context). An empty ZIP selection finds nothing (method 6)
// without a statement. Null texts are read as empty ones. Like CityByName they go from the exact name or a LIKE pattern
// to the sound of the name and give up when more than 128 candidates are
// counted.
//
// Method codes: 0 found (firm search); 1 found by name or pattern; 2 found
// by sound (StrByName) or by the second name (StrScrap); 6 nothing found,
// also when the finance area has no records of the kind; 7 more than 128
// candidates. Negative methods name the failing step; each is logged with
// that code, the statement and the name of the routine that failed, and is
// never read as "nothing found". kLookupNoScorer (-5) also says that a
// scored step found no scorer set.
//
// Street rows (StrByName, StrScrap): nam, rng, aps, apz, sfx, sdr, svc and
// apu in Puerto Rico mode (else NULL), as scored rows (scored_fetch.h) of
// the scored-rows buffer, or, for an unscored StrScrap, query_rows in the
// rows buffer.
//
// Thread-safety: the calling thread's connection, buffers, similar-name
// set and scope only.
#pragma once

#include "refdata/lookup_scope.h"

// Streets by name in the scope's area. one_zip: search the address's ZIP
// key only (unless the scope is one ZIP already), without order and
// without the sound step; filter: add the suffix and directional
// conditions; no_fallback: no sound step; extra: the urbanization
// condition of the search (kind none for no condition). In Puerto Rico
// mode a name made only of prefix words takes the scope's unit or extra
// word, and *anchor grows by 1. Returns the rows; *rows their number,
// *method the method (1, 2, 6, 7, -1 count, -2 select, -3 sound select,
// -5 scored select).
char* StrByName(bool one_zip, bool filter, bool no_fallback, const urbanization_condition& extra, int limit,
                int* anchor, const char* name, const char* predir, const char* postdir, const char* suffix, int* rows,
                int* method);

// Streets by a first name and then a second name (the Puerto Rico scraps
// search), leaving out the street keys of excluded (a comma list, may be
// empty). A method of 0 coming in searches the first name, any other only
// the second. Rows are scored with anchor, limit and word unless limit is
// -1. The suffix and post-directional, when given, restrict the streets.
// *method: 1 (first name, a second name given), 2, 6, 7, -1/-2 (first
// name count/fetch), -3/-4 (second name count/fetch).
char* StrScrap(const char* excluded, int limit, int anchor, const char* word, const char* first_name,
               const char* second_name, const char* postdir, const char* suffix, int* rows, int* method);

// Counts the streets named `name` (equal, or LIKE as a pattern) in the
// ZIPs of the city key, or of the city keys of city_list when it is -1.
// Returns 0 (none, or no street records in the finance area, without a
// statement), 1 (the select of pnm.nam, rng, str.aps, str.apz waits in the
// statement buffer for the caller to fetch), 7 (more than 128), -1
// (failed, logged with "CountAMSII()").
[[nodiscard]] int Apc2StrCount(const char* name, int city_key, const char* city_list);

// Firm rows (scored_fetch.h form: name, unit, range, def) of a street of
// the current group with a secondary number. number_or_word: empty selects
// rows of kind 1; digits select rows of kind 2 or 3 whose def equals the
// number, or of kind 3 whose def is below it; any other word rows of kind
// 4 or 5 whose def is the word's primary phonetic code, or of kind 5.
// firm_key -1 with a firm name: the rows are scored (firm_fetch); else
// fetched whole. *method 0, 6, 7, -1 to -3 (counts), -4 (fetch), -5
// (firm_fetch, also without a scorer).
char* FirmByName(const char* firm, const char* secondary, int street_key, const char* number_or_word, int firm_key,
                 int* rows, int* method);

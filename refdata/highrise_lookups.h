// Highrise rows of a street (hgr_N rows of kind 0: buildings and ranges of
// secondary numbers) and the default secondary numbers of a street.
//
// The lookups work in the state and group of the thread's current search
// (lookup_scope.h). HgrAt, HgrAtUty and HgrOn write query_rows into the
// thread's firm-rows buffer and return it; *count is the number of rows,
// or -1 (statement failed or refused, or no current state), -2 (no result
// set), -3 (the rows did not fit: "Buffer Overflow"), logged under "fx()".
//
// Thread-safety: the calling thread's connection, buffers and scope only.
#pragma once

#include <cstddef>

// rng, uty, pnm, def of the street's highrise rows of that secondary
// number in the ZIP key (an empty secondary number selects the rows
// without one).
char* HgrAt(int street_key, int zip_key, const char* secondary, int* count);

// rng of the same rows whose unit designator is `unit`.
char* HgrAtUty(int street_key, int zip_key, const char* unit, const char* secondary, int* count);

// rng, sno, uty, pnm, svc of the street's rows of the current group that
// have a secondary number. A missing result set also gives -1.
char* HgrOn(int street_key, int* count);

// Results of Aps2DefaultSnos besides 0 and the failure codes.
constexpr int kSnosUnendedHit = 102;     // a ZIP+4 hit text without its CR LF
constexpr int kSnosTooManyAddons = 103;  // more than 256 add-ons collected
constexpr int kSnosNoDefaults = 200;     // no highrise row with a def and a secondary number
constexpr int kSnosEmptyDef = 300;       // such a row has an empty def
constexpr std::size_t kSnoFallbackSize = 65;

// The default secondary numbers of a street: the secondary numbers whose
// def block gives one of the add-ons of the street's highrise rows without
// a secondary number, as a comma list in list (list_size bytes, cut to
// whole numbers) with their count in *count. Returns 0; 102, 103, 200,
// 300 as above; -1, -2, -3, -4 ("No ROWS") for the statements of the rows
// without a secondary number; -6, -7, -8, -9 ("No ROWS") for those of the
// rows with one; -1 when a ZIP+4 lookup fails. With nothing found the list
// is the fallback secondary number (count 1), or empty (count 0) when
// there is none.
[[nodiscard]] int Aps2DefaultSnos(int street_key, char* list, std::size_t list_size, int* count);

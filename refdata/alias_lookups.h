// Street aliases (als_N) and ZIP moves (zmv_N).
//
// IsAlias, IsPhyZipMove and IsRhcZipMove count the matching rows first and
// then select them; they write query_rows (into the thread's scored-rows
// buffer, or a caller's buffer for the ZIP moves) and return the text. The
// count *count is the number of rows, 0 with the empty text when none
// match, or -1 (the count or select failed, or was refused), -2 (no result
// set), -3 ("No ROWS" after a positive count, or "Buffer Overflow"),
// logged under "fx()".
//
// AlsTypeAC and AlsTypeP replace the street of the scope's ZIP key by its
// alias when one applies: the four words change in place and the result is
// 1; 0 when none applies; -1 (count failed), -2 (select failed), -3 (no
// result set), -4 ("No ROWS" after a positive count).
//
// All work in the state of the thread's current search and read the scope
// (lookup_scope.h): the address's ZIP key and primary number, the city
// keys, the ZIP-move state.
//
// Thread-safety: the calling thread's connection, buffers and scope only.
#pragma once

#include <cstddef>

#include "refdata/street_lookups.h"

// The aliases of the given name, suffix and directionals (NULL conditions
// when not given) in the address's ZIP key when the last line resolved
// one, else in the ZIPs of its city key or city keys. Rows: base street
// name, typ, sfx, sdr, als.pnm, low, high, oec, als.apz, ordered by the
// base street's name key, name, suffix and directionals.
char* IsAlias(const char* predir, const char* name, const char* suffix, const char* postdir, int* count);

// The ZIPs that the street of an old ZIP moved to, in the current state:
// the distinct new ZIP (five digits), poe, prl, prh, ordered by the new
// ZIP. buffer null: the scored-rows buffer. Without a current state: no
// rows.
char* IsPhyZipMove(const char* zip, const char* predir, const char* name, const char* suffix, const char* postdir,
                   char* buffer, std::size_t capacity, int* count);

// The same for a rural route name, in the zmv table of the scope's
// ZIP-move state, with suffix and directionals NULL.
char* IsRhcZipMove(const char* zip, const char* route, char* buffer, std::size_t capacity, int* count);

// Alias kinds 'A' and 'C': an alias applies when its line is shorter than
// the street's line.
[[nodiscard]] int AlsTypeAC(street_words* street);

// Alias kind 'P': an alias applies when DEL_LIMIT (nuv_config) is 0, when
// rest_length (the length of the rest of the delivery line) is 0, or when
// rest_length plus the alias line fits DEL_LIMIT; a street's only 'P'
// alias applies while rest_length is at most DEL_LIMIT + 1.
[[nodiscard]] int AlsTypeP(street_words* street, int rest_length);

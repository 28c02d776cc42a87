// Lookups of non-postal names (npc_N): mailing-name checks, the full names
// of abbreviations, and the ZIPs, cities, finance numbers and groups that
// a non-postal name spans.
//
// The full-name row of a non-postal key k is the npc_N row with apn k + 1
// and svc 56 (kind 24, may be mailed), whose cnm names the full name.
//
// Results: 0 or a count on success; -1 (statement failed or refused), -2
// (no result set), -3 (unexpected rows), each logged with the statement
// under "fx()". A failure is never read as "no rows".
//
// Thread-safety: the calling thread's connection, buffers and scope only.
#pragma once

#include <cstddef>

#include "refdata/city_lookups.h"

// What the non-postal rows of a name say about mailing with it.
struct mailing_name {
  int full_name = 0;  // 1 when a row is the full name of an abbreviation (kind 24)
  int svc_high = 0;   // the largest svc of the rows, reduced to its bit 32
  int svc_low = 0;    // the smallest, reduced to its bit 32
};

// Reads the count and the largest and smallest svc of the npc_N rows whose
// name equals `name`, in the ZIP key or, with -1, in the whole state.
// Returns 0 when there is none; 1 when a row is a full name (kind 24);
// else 32 when every row may be used as the mailing city, 0 when not; or a
// failure code.
[[nodiscard]] int ApzMailingName(const char* name, int zip_key, int state_key, mailing_name* out);

// 1 when the full name of non-postal key apn equals the address's city
// words (lookup_scope.h; words of more than 128 characters give 0); 0
// when not, or when the key has no full name; or a failure code.
[[nodiscard]] int IsApnFullName(int state_key, int apn);

// 1 and the full name of non-postal key apn; 0 (name empty) when it has
// none; or a failure code.
[[nodiscard]] int Apn2FullName(int state_key, int apn, char (&name)[kCityNameSize]);

// The name of non-postal key apn (one distinct row). 0 or a failure code.
[[nodiscard]] int NdlCty(int state_key, int apn, char (&name)[kCityNameSize]);

// Size of a full name of NpcAbbrev: 31 characters and NUL.
constexpr std::size_t kFullNameSize = 32;

// The full name of the non-postal abbreviation `name` in a ZIP: the full
// names of its keys (at most 128), which must agree. Returns the code of
// the full name's first character (non-zero when found), 0 when none; -3
// with the name emptied when two keys give different full names (logged
// with code -2 under "Ambiguous non-postal abbreviation"); -1, -2 when the
// key statement fails. A failing full-name statement skips its key.
[[nodiscard]] int NpcAbbrev(int state_key, int zip_key, const char* name, char (&full_name)[kFullNameSize]);

// The lists of NonPostalDetail: distinct values in order of first
// appearance, comma-separated (256 rows of up to 10 digits fit).
struct non_postal_detail {
  static constexpr std::size_t kListSize = 256 * 11 + 1;
  char city_keys[kListSize] = {};
  int city_count = 0;
  char finances[kListSize] = {};
  int finance_count = 0;
  char groups[kListSize] = {};
  int group_count = 0;
};

// The ZIPs, cities, finance numbers and groups of the non-postal name key
// `name_key`: the ZIP keys of all rows, comma-separated, in the thread's
// scored-rows buffer (returned), the other lists in *out. *count is the
// number of rows, or -1, -2, -3 ("No ROWS"), -4 (more than 256 rows, "Too
// Many ROWS").
char* NonPostalDetail(int name_key, int state_key, non_postal_detail* out, int* count);

// The distinct city keys of the ZIPs of the non-postal name key, comma-
// separated, in the thread's scored-rows buffer (returned). *count is the
// number of rows, or -1, -2, -3 ("No ROWS").
char* NPApcList(int name_key, int state_key, int* count);

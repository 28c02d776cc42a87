// Browse services: the texts that the address server's browse commands
// send to the front end, read on the calling thread's own connection.
//
// Each service writes its text into the caller's buffer (`out`, capacity
// bytes, at least 16; the server passes its 64 KiB reply area) and sets a
// status and the text's length:
//   0      success
//   -1     a statement failed (or found nothing where rows are required)
//   -2     no result set (the ZIP detail: more than one city row)
//   -3     the second statement of the ZIP detail failed
//   1,6,7  a builder's or service's answer that there is not enough to
//          search, that nothing matches or that too many match; the text
//          is its message (browse_query.h)
// With a negative status the text is "ERROR: See log." (length 15) and the
// failure is in the log. Rows that do not fit the buffer are left out
// after the last whole row, and the cut is logged ("Buffer Overflow",
// code -3); the status stays 0.
//
// Browse text: rows end with CR LF, fields are separated by TAB (the row
// forms below say where a row ends with a TAB before its CR LF); a NULL or
// empty column is an empty field. A ZIP read as a number of at most 9999
// is written with five digits (501 is 00501). A directional byte is written
// as its two texts (pre-directional, post-directional).
//
// ZIP+4 range columns, from the range offset's block (Zip4Range, mode 'r'):
//   street, building  "%d\t%d\t%s\t%s\t" low, high, low text, high text;
//                     "\t\t%s\t%s\t" when the high is 0; four empty fields
//                     without an offset (or when the block cannot be read)
//   route             always the first form (zeros without an offset)
//   ZIP               "%d\t%d\t%s\t%s\t%s\t" low, high, "X" when the low
//                     text is not empty, low text, high text; five empty
//                     fields without an offset
//
// Row forms:
//   pctd  a heading, then the (finance number, group) rows as query_rows,
//         then "\r\nMultiple City Group Includes:\r\n" and the (finance
//         number, city name) rows of the group when it has more than one
//   pzpd  "City='%s'\r\n\r\n", then per non-postal name of the ZIP:
//         "(FNO=S) " or "(FNO=D) ", "(USE=N) " or "(USE=Y) ", name, CR LF
//   palt  the (street key, secondary number) rows as query_rows
//   purb  urbanization key, ZIP key, name, "X" or blank, each + TAB; ZIP;
//         TAB TAB city name CR LF
//   pcty  key TAB kind ("C" city, "N" non-postal) TAB name CR LF (an empty
//         key for non-postal names)
//   pzp5  ZIP key, city key, ZIP, range offset and the "X" flags of svc
//         16, 1, 2, 4, 8, 32, each + TAB; ZIP range columns; five TABs; the
//         flag of svc 128; CR LF
//   prhc  ZIP key, route ("RR %d" or "HC %d"), range offset, ZIP, each +
//         TAB; route range columns; CR LF
//   pals  ZIP TAB; alias pre-directional, name, suffix, post-directional,
//         low, high, oec, each + TAB; base pre-directional, name, suffix,
//         post-directional, base name key and alias type joined by TAB; CR LF
//   pbld  street key, ZIP key, building number, range offset, unit, name
//         (the firm name when there is no building name), svc, ZIP, each +
//         TAB; building range columns; six TABs; def; CR LF
//   pstr  street key, ZIP key, range offset, pre-directional, suffix,
//         post-directional, urbanization key, name, the three "X" flags of
//         svc 2, 4, 8, ZIP, each + TAB; street range columns; CR LF
//
// Thread-safety: the calling thread's connection, buffers and similar-name
// set only; the ZIP+4 files are only read.
#pragma once

#include <cstddef>

#include "common/state_table.h"

constexpr int kMostRoutes = 750;

// What pz2s_service finds for a ZIP.
struct zip_state_answer {
  int state_key = -1;
  char state_code[STATE_CODE_SIZE] = {};
  int city_key = -1;
};

// The state of a ZIP: its candidate states are tried in order; the first
// with exactly one city row gives its code, key and the row's city key.
// Returns 1 found, 0 not found, -2 a state with more than one row, -1 a
// failed statement or no result set (logged).
[[nodiscard]] int pz2s_service(const char* zip, zip_state_answer* out);

// City detail of a city key, or (kind 'N') of a non-postal name.
void pctd_service(char* out, std::size_t capacity, const char* name, char kind, int state_key, int city_key,
                  int* status, int* length);

// ZIP detail: its city and its non-postal names.
void pzpd_service(char* out, std::size_t capacity, int state_key, int zip_key, int* status, int* length);

// Alternate building numbers of a street.
void palt_service(char* out, std::size_t capacity, int state_key, int zip_key, int street_key, int* status,
                  int* length);

// Urbanizations (purb_query); a name of more than 32 characters gives
// status 6 and no text.
void purb_service(char* out, std::size_t capacity, const char* urbanization, int state_key, int city_key, int group,
                  int zip_key, int urbanization_key, int* status, int* length);

// City and non-postal names: the city of city_key (not -1), else every
// city of the state for an empty pattern, "%" or ".", else the cities and
// non-postal names that begin with the pattern (that equal it, without
// the period, when it ends in "."). A pattern of more than 32 characters
// matches nothing: status 0 and no text.
void pcty_service(char* out, std::size_t capacity, const char* pattern, int state_key, int city_key, int* status,
                  int* length);

// ZIPs of a ZIP key (not -1), else of a ZIP (not -1), else (city key -2)
// of the non-postal name, else of the city key.
void pzp5_service(char* out, std::size_t capacity, const char* non_postal_name, int state_key, int zip_key, int zip,
                  int city_key, int* status, int* length);

// Rural and highway contract routes of a ZIP key, or (-1) of the ZIPs of
// the city key, filtered by a pattern: empty or beginning with "%" or "."
// keeps all, ending in "." keeps the routes whose text ends with the rest,
// any other those whose text holds it. No route: "Error: No Rural Routes
// Match", status 6; more than 750: "ERROR: Too Many Rural Routes %d --
// maximum %d", status 7.
void prhc_service(char* out, std::size_t capacity, const char* pattern, int state_key, int zip_key, int city_key,
                  int* status, int* length);

// Street aliases, buildings and streets through their builders (the
// arguments of pals_query, pbld_query, pstr_query).
void pals_service(char* out, std::size_t capacity, int state_key, int city_key, int zip_key, const char* zip_text,
                  const char* predir, const char* alias_name, const char* suffix, const char* postdir, int* status,
                  int* length);
void pbld_service(char* out, std::size_t capacity, bool pr, const char* street_keys, const char* name, const char* unit,
                  const char* secondary, bool clue, int state_key, int group, int zip_key, int city_key, int* status,
                  int* length);
void pstr_service(char* out, std::size_t capacity, bool pr, const char* street_keys, const char* name,
                  const char* predir, const char* postdir, const char* suffix, const char* urbanization, bool clue,
                  int state_key, int group, int zip_key, int city_key, int urbanization_key, int* status, int* length);

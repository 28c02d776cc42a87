// Street lookups by key: the street record of a ZIP and street key, the
// names behind name, suffix and unit keys, urbanization counts and the
// carrier route of a firm's ZIP+4 range.
//
// Unless a lookup names its state key, it works in the state of the
// thread's current search (lookup_scope.h, set by SetFno); without one it
// fails with -1 ("no current state"). Results: 0 or a count on success;
// -1 (statement failed or refused), -2 (no result set), -3 and -4 as
// named, each logged with the statement under "fx()". Texts that are not
// found come back empty, keys -1.
//
// Directionals enter the statements as the sdr/adr byte (amsii_schema.h):
// the pre-directional's code times 16 plus the post-directional's; with
// neither the condition is that the column is NULL. A suffix enters as its
// sfx key; an empty or unknown suffix as the condition that the column is
// NULL. Work these out before building a statement: Sfx2Apk runs one.
//
// Thread-safety: the calling thread's connection, buffers and scope only.
#pragma once

#include <cstddef>

#include "common/words.h"

// Text sizes of street words.
constexpr std::size_t kStreetNameSize = 41;  // pnm.nam: 40 characters
constexpr std::size_t kSuffixSize = 5;       // sfx.sfx: 4 characters
constexpr std::size_t kUnitSize = 5;         // uty.uty: 4 characters
constexpr std::size_t kDirSize = FCMN_DIR_TEXT_SIZE;

// A street name in its four words.
struct street_words {
  char predir[kDirSize] = {};
  char name[kStreetNameSize] = {};
  char suffix[kSuffixSize] = {};
  char postdir[kDirSize] = {};
};

// What Aps2Str gives.
struct street_record {
  street_words words;
  int urbanization = -1;  // apu (16 bits); -1 when NULL
  int range = -1;         // rng; -1 when NULL
};

// The street of a ZIP key and street key: no row -3 "No ROWS", more -4
// "Too Many ROWS". 0 or a failure code.
[[nodiscard]] int Aps2Str(int zip_key, int street_key, street_record* out);

// The name of an urbanization key: no row -3 "No ROWS", more -4 "Too Many
// ROWS". 0 or a failure code.
[[nodiscard]] int Apu2Urb(int urbanization_key, char (&name)[kStreetNameSize]);

// The text of a name key, suffix key, unit designator key (one row each).
// 0 or a failure code.
[[nodiscard]] int Pnm2Nam(int name_key, char (&name)[kStreetNameSize]);
[[nodiscard]] int Apk2Sfx(int suffix_key, char (&suffix)[kSuffixSize]);
[[nodiscard]] int Apk2Uty(int unit_key, char (&unit)[kUnitSize]);

// The key of a suffix text: 0 and the key when found; 1 and key 255 when
// sfx does not hold it (an empty text runs no statement); -1, -2 on failure.
[[nodiscard]] int Sfx2Apk(const char* suffix, int* key);

// The key a condition on a suffix column takes: the suffix's key, -1 (IS
// NULL) for an empty or unknown suffix; or the failure code of Sfx2Apk.
[[nodiscard]] int suffix_condition_key(const char* suffix, int* key);

// The directional byte of two directional texts; -1 when neither is a
// directional.
int directional_byte(const char* predir, const char* postdir);

// The range row of a street as query_rows in the thread's rows buffer:
// rng, apz, sfx, sdr, svc and apu (NULL without the flag). A failed fetch
// logs -1 "FetchAMSII() error", another row count than 1 logs -2 "Should
// have been 1 row"; both return the empty text.
char* Aps2Rng(bool with_urbanization, int state_key, int zip_key, int street_key);

// The number of urbanizations of a ZIP key whose name is `name` (or, with
// ends_with, ends with it) and whose svc is 1 (UrbCount1) or 0 (UrbCount0),
// in *count. The name is taken literally: '%' and '_' in it match
// themselves. Returns 0, or -1 (logged with "CountAMSII()").
[[nodiscard]] int UrbCount1(const char* name, bool ends_with, int zip_key, int* count);
[[nodiscard]] int UrbCount0(const char* name, bool ends_with, int zip_key, int* count);

// The carrier route of the firm ZIP+4 ranges of a street, ZIP and
// secondary number that enclose the scope's ZIP+4 add-on: the route when
// exactly one is found, else 0; -1 the statement failed; -2 no result set
// (logged with code -1). An add-on that is not 4 digits finds none.
[[nodiscard]] int Frm2Crt(int street_key, int zip_key, const char* secondary);

// The length of the words joined by single blanks, empty words left out.
int street_line_length(const char* predir, const char* name, const char* suffix, const char* postdir);

class sql_statement;
// "column='secondary'", or for an empty secondary number
// "(column IS NULL OR column='')".
void secondary_condition(sql_statement& s, const char* column, const char* secondary);

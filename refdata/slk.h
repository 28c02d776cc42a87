// SuiteLink: the suite of a business at a building coded to its default
// ZIP+4, found from the ZIP+4, the primary number and the firm name.
//
// The data are three AMS-II tables (sl9: the ZIP+4s that have SuiteLink
// records; sl2: words dropped from firm names; sl1: word translations) and
// the file "slk.asc" (slk_format.h), read whole into memory at open.
//
// Ownership and threads: slk_open and slk_close run on the starting thread
// while no other thread looks up. Between them any thread may call the
// lookups: the image is only read, and the statements run on the calling
// thread's own AMS-II connection (amsii_context.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/words.h"
#include "refdata/slk_format.h"

// slk_open results.
enum slk_open_rc : int {
  kSlkOpenOk = 0,
  kSlkNotDetected = 1,  // tables empty or missing, or no "slk.asc": the data are absent
  kSlkNoMemory = -1,    // "mem_request=%d fspec=%s", "SLK_MALLOC()"
  kSlkReadFailed = -2,  // "FATAL: fread()"
  kSlkDamaged = -3,     // the file is not whole records in order (slk_format.h)
};

// Counts the rows of sl1, sl2 and sl9 on the calling thread's connection
// and reads "slk.asc" of the ZIP+4 folder zp4_dir (which may end in "%v",
// replaced by data_version, and may be given in the original "C:\NUV\..."
// form). Returns an slk_open_rc; logs "SLN %d/%d/%d records" with the
// counts, and every failure under "slk_open()". On any result but 0 no
// image stays loaded.
[[nodiscard]] int slk_open(const char* zp4_dir, const char* data_version);

// Frees the image; the memory counter becomes 0.
void slk_close();

// True while the image is loaded.
bool slk_is_open();

// Bytes held (the "slk" count of the cache report). Any thread.
int64_t slk_memory_bytes();

// The records of slk.asc whose first 8 bytes equal the digest's: the first
// of them and their number (*count), or null with *count 0.
const uint8_t* slk_find(const uint8_t* digest, int* count);

// Splits, filters (sl2), translates (sl1) and sorts the words of a firm
// name (slk_words.h) into words; returns their number, 0 to 32. A failed
// statement leaves its word as it is (the AMS-II layer logs it).
int slk_xlt(fcmn_word_list& words, std::string_view firm);

// A suite found: designator and secondary number, trimmed, inner blanks
// squeezed.
struct slk_suite {
  char designator[slk_format::kDesignatorWidth + 1] = {};
  char secondary[slk_format::kSecondaryWidth + 1] = {};
};

// Results of slk_lookup besides the counts.
constexpr int kSlkNotFound = 0;
constexpr int kSlkExactFirm = 1;
constexpr int kSlkMaxPairs = 512;

// Looks up the suite of a firm at a ZIP+4 (9 digits) and primary number.
// Returns 0 (nothing found; also when sl9 holds the ZIP+4 more than once,
// logged "ERROR: slk_nine()", or more than 512 different suites are hit,
// logged "ERROR: SLK_LIST overflow"), 1 (the whole firm name matched), or
// the number of single-word hits of the suite chosen among the firm's words
// (2 or more); or a key failure (-1 a ZIP+4 that is not 9 digits, -2 to
// -4 as dpv_make_key) logged "SLK emdp() failure %d". *suite is written
// only when the result is 1 or more.
[[nodiscard]] int slk_lookup(std::string_view zip4, std::string_view primary, std::string_view firm, slk_suite* suite);

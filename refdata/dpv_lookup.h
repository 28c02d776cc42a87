// DPV lookups: the key of a delivery point in the calling thread's section
// and its probe of the main, CMRA, vacant and no-stat tables.
//
// Every argument may be any text a client sent: fields are bounded when
// they are copied, the ZIP+4 is checked to be digits before its section
// is chosen, and a section whose main table is not loaded is never read.
//
// Thread-safety: any thread, between dpv_open and dpv_tables_close
// (dpv_tables.h).
#pragma once

#include <cstdint>
#include <string_view>

// Results of dpv_lookup: 0 not in the main table; else 1 plus these bits.
constexpr int kDpvInMain = 1;
constexpr int kDpvInCmra = 2;
constexpr int kDpvInVacant = 4;
constexpr int kDpvInNoStat = 8;

// Failures of dpv_lookup.
enum dpv_lookup_rc : int {
  kDpvLookupBadZip4 = -101,  // key failures: -100 + the key builder's code
  kDpvLookupBadSecondary = -102,
  kDpvLookupSecondaryWidth = -103,
  kDpvLookupPrimaryWidth = -104,
  kDpvLookupNoTable = -200,         // the table to probe is not loaded (no DPV data for the ZIP's section)
  kDpvLookupMainPastEnd = -202,     // file mode: the table no longer holds the byte
  kDpvLookupMainReadFailed = -203,  // file mode: reading the table failed
  kDpvLookupCmraPastEnd = -302,
  kDpvLookupCmraReadFailed = -303,
  kDpvLookupFlagsPastEnd = -402,  // vacant and no-stat tables
  kDpvLookupFlagsReadFailed = -403,
};

// Builds the DPV key of the fields (9, 10, 4 and 8 characters; see
// dpv_make_key) with the replacement list of the ZIP's section, which
// becomes the calling thread's current one. Returns 0 with *key set, or a
// dpv_key_rc (-1 to -4).
[[nodiscard]] int emdp(std::string_view zip4, std::string_view primary, std::string_view designator,
                       std::string_view secondary, uint64_t* key);

// Looks a delivery point up. The texts are copied left-aligned into blank
// fields of 9, 10, 4 and 8 characters (longer ones are cut). Returns 0
// when the key is not in the main table; else 1, plus kDpvInCmra,
// kDpvInVacant and kDpvInNoStat for the other tables that hold it; or a
// dpv_lookup_rc. Read failures are logged under "dpv_lookup()" with the
// system error; the others are left to the caller. record_type names the
// candidate in that entry.
[[nodiscard]] int dpv_lookup(std::string_view record_type, std::string_view zip4, std::string_view primary,
                             std::string_view designator, std::string_view secondary);

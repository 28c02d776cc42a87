// The USPS zone chart of the run's origin: postal zones by destination
// 3-digit ZIP prefix, read from the chart file $NUV_ROOT/USPSZONE.<prefix>
// of the entry ZIP's first three digits. The Periodicals drivers price by
// zone and container_zone classes their containers by it.
//
// Zone table: one byte per prefix 000 to 999.
//   value   meaning
//   1 - 8   the zone of the prefix
//   0       no zone was found (kZoneNone)
//   9       the prefix is not in use (kZoneNotInUse; the 71 prefixes of
//           kUnusedPrefixes); counts as present, never as a zone
// Lookups (zone_of_prefix, zone_of_zip) answer 1 to 8 or "no zone"; they
// never hand out 0 or 9 as a zone.
//
// Chart text, as parse_zone_chart reads it (the grammar a chart generator
// writes):
//   element         form
//   trace mark      the text begins "Orvalis": every step is logged
//   start           the LAST "005" in the text; everything before it is
//                   skipped (headings may hold any text without that
//                   string after the table's start)
//   entry           FROM [GAP1 SEP TO] GAP2 ZONE
//     FROM, TO      a decimal number, normally 3 digits 005 to 999 (TO not
//                   below FROM); after it exactly three characters are
//                   stepped over, so write three digits
//     GAP1          characters that are not '.', '-' or digits
//     SEP           one or more '.' or '-' ("---", "...")
//     GAP2          characters that are not digits (blanks, TAB)
//     ZONE          1 to 8, or 9, read as 8; it is read as a decimal
//                   number, so it must not run into following digits
//   between entries any characters that are not digits ("*", "+", CR LF,
//                   blanks) up to the next entry's FROM
//   table end       the end of the text; or a number above 2008 (a year)
//                   where a FROM is read; or, once the entries with the 71
//                   unused prefixes count 1000 prefixes or more, the text
//                   "5-Digit Exceptions" at the next digit
// Stops that end the parse early (the prefixes set so far stay):
//   a FROM outside 5 to 999 ("bad-from"), a TO outside 5 to 999 or below
//   FROM ("bad-to"), a zone outside 1 to 8 after the 9-to-8 rule
//   ("bad-zone").
// Example:
//   005---098    1*
//   100          2
//   101---119    3
//   2009
//
// Thread-safety: the functions keep no state; a table is written by one
// thread at a time. Log entries go through NUVLog (common/log.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kZonePrefixes = 1000;
inline constexpr uint8_t kZoneNone = 0;
inline constexpr uint8_t kZoneNotInUse = 9;

// The prefixes that are not in use; they count as present in every chart.
inline constexpr std::array<int16_t, 71> kUnusedPrefixes = {
    0,   1,   2,   3,   4,   99,  213, 269, 343, 345, 348, 353, 419, 428, 429, 517, 518, 519,
    529, 533, 536, 552, 568, 569, 578, 579, 589, 621, 632, 642, 643, 659, 663, 682, 694, 695,
    696, 697, 698, 699, 702, 709, 715, 732, 742, 771, 817, 818, 819, 839, 848, 849, 854, 858,
    861, 862, 866, 867, 868, 869, 872, 876, 886, 887, 888, 892, 896, 899, 909, 929, 987};

struct zone_table {
  std::array<uint8_t, kZonePrefixes> zone{};  // by prefix, values as above
};

// How a chart is read. The presort program's reader is the default; the
// list management library keeps an older reader (kListZoneChart):
//   - the unused prefixes start as zone 8 and so are zones like any other;
//   - a zone 9 ends the parse like any zone outside 1 to 8;
//   - no stop at "5-Digit Exceptions": the parse goes on to the text's end
//     or the first entry that breaks a rule;
//   - no trace and no "Begin Loading" entry.
struct zone_chart_variant {
  uint8_t unused_zone = kZoneNotInUse;  // what the unused prefixes start as
  bool nine_is_eight = true;            // zone 9 read as 8; else it ends the parse
  bool exceptions_stop = true;          // "5-Digit Exceptions" ends the table
  bool trace = true;                    // a chart beginning "Orvalis" traces every step
  bool log_begin = true;                // LoadZoneChart logs "Begin Loading ..."
};
inline constexpr zone_chart_variant kProgramZoneChart{};
inline constexpr zone_chart_variant kListZoneChart{8, false, false, false, false};

// The zone 1 to 8 of a prefix; nullopt ("no zone") for a prefix without a
// zone, one not in use, or a number outside 0 to 999.
std::optional<int> zone_of_prefix(const zone_table& table, int prefix);

// The zone of the first three characters of a ZIP; nullopt when they are
// not three digits or the prefix has no zone.
std::optional<int> zone_of_zip(const zone_table& table, std::string_view zip);

// Reads the chart at `path` into `table` (fully rewritten: zeros, the
// unused prefixes marked 9, then the chart's zones). The file name's letter
// case may differ on disk. Returns the number of prefixes 001 to 999 left
// without a zone (0 for a complete chart), or -1 when the file cannot be
// opened or read (the table is then untouched). A chart without "005"
// gives every prefix in use as a skip.
[[nodiscard]] int parse_zone_chart(const std::string& path, zone_table& table,
                                   const zone_chart_variant& variant = kProgramZoneChart);

// The folder the Periodicals drivers load the chart from.
inline constexpr const char* kZoneChartFolder = "C:\\NUV\\";

// "Hint: Load the USPS ZoneChart (See page 12 " + the address of the
// configuration manual + ")". The address is the setting NUV_CONFIG_MANUAL
// (environment), by default the installed $NUV_ROOT/doc/configuration.pdf.
std::string zone_chart_hint();

// Loads the chart of the entry ZIP's first three digits from `folder`
// (original form "C:\NUV\" mapped onto NUV_ROOT, common/paths.h) into
// `table`. Logs "Begin Loading USPS Zone Chart (PATH)" under
// "LoadZoneChart()" first. Returns 0; -1 when the file cannot be opened
// or the entry ZIP does not begin with three digits (error entry "OPEN
// ERROR: PATH"); -2 when prefixes are left without a zone (error entry
// "LoadZoneChart() Failure N skips"). Both errors carry zone_chart_hint().
[[nodiscard]] int LoadZoneChart(std::string_view folder, std::string_view entry_zip, zone_table& table,
                                const zone_chart_variant& variant = kProgramZoneChart);

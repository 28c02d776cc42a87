// The DPV (delivery point validation) files: names, layouts, the key and
// the probe.
//
// Files of the DPV folder (DPV_PATH; a folder that ends in "%v" has it
// replaced by the data version), found whatever their letter case. The
// readers (dpv_tables.h, dpv_lookup.h) and the writer (dpv_writer.h) follow
// this header and nothing else.
//
// | file       | content                                                    |
// |------------|------------------------------------------------------------|
// | hsa.z<nn>  | main bit table of ZIP section nn ("%02d": the ZIP codes    |
// |            | whose first two digits are nn), when the data come split   |
// | hsa.z00    | the full main bit table when they do not: exactly 2^29     |
// |            | bytes                                                      |
// | dph.hsc    | CMRA bit table                                             |
// | dph.hsv    | vacant bit table                                           |
// | dph.hsx    | no-stat bit table                                          |
// | lcd.z<nn>  | ZIP+4 replacement list of section nn                       |
//
// Bit tables: hashed tables (dpv_hashed_table.h), size a nonzero power of
// two, probed with the digest of the key below. The main table holds every
// delivery point; the other three only the points with that property.
//
// Replacement list: records of 6 bytes, little-endian (the list's own
// description says so, against the general most-significant-first rule of
// USPS files), sorted by ZIP+4 ascending:
//
// | OFFSET | SIZE | FIELD                                               |
// |--------|------|-----------------------------------------------------|
// | 0      | 4    | ZIP+4: the integer of its 9 digits                   |
// | 4      | 2    | the add-on that replaces the ZIP+4's own, 0 to 9999  |
//
// A list whose size is not a whole number of records, whose ZIP+4s are not
// strictly ascending or above 999999999, or whose add-ons pass 9999 is
// damaged and refused at open (a replacement is written back as a
// four-digit add-on, so a larger one would not fit its field).
//
// Key (emdp): four blank-padded fields, ZIP+4 (9 digits), primary (10),
// designator (4), secondary (8), turned into one 64-bit number:
//   1. the ZIP+4 is looked up in its section's replacement list and, when
//      there, its add-on replaced;
//   2. a secondary of "EAST", "WEST", "NORTH", "SOUTH", "UPPER" or "LOWER"
//      keeps its first letter;
//   3. a primary whose first four characters are one repeated digit d has
//      them replaced (d = 1..9: "2345", "3456", "4567", "5678", "6789",
//      "2345", "3456", "4567", "5678"); a primary of one digit and nine
//      blanks gets "00" after the digit;
//   4. a secondary that is not blank blanks the designator;
//   5. the first " 1/2" of the primary becomes " 9/9"; a secondary of '1',
//      one mark (neither digit nor upper-case letter), '2' and five blanks
//      becomes '9', the mark, '9';
//   6. scanning primary + designator + secondary (22 characters) from the
//      right, the first 7 digits fill a 7-digit field from the right (zeros
//      where none), the first 2 upper-case letters a 2-letter field from the
//      right (blanks where none);
//   7. N = the 16 digits of the ZIP+4 and the 7-digit field; with L1, L2 the
//      two letters as 1 to 26 (blank 0): key = N * 1000 + L1 * 27 + L2.
// Probe: the digest is sha20 of the key's 8 bytes, most significant first.
#pragma once

#include <cstdint>

namespace dpv_format {

constexpr int kSections = 100;
constexpr uint64_t kFullTableSize = uint64_t{1} << 29;
constexpr uint64_t kFullTableMask = kFullTableSize - 1;

constexpr int kReplacementSize = 6;
constexpr uint32_t kMaxZip4 = 999999999;
constexpr int kMaxAddon = 9999;

constexpr const char* kCmraName = "dph.hsc";
constexpr const char* kVacantName = "dph.hsv";
constexpr const char* kNoStatName = "dph.hsx";
constexpr const char* kMainNameFormat = "hsa.z%02d";
constexpr const char* kReplacementNameFormat = "lcd.z%02d";

// Field widths of the key.
constexpr int kZip4Width = 9;
constexpr int kPrimaryWidth = 10;
constexpr int kDesignatorWidth = 4;
constexpr int kSecondaryWidth = 8;
constexpr int kKeyBytes = 8;

}  // namespace dpv_format

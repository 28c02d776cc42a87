// The LACSLink data files: names, layouts, encodings and the hashed index.
//
// Every file lies in the subfolder "lacs" of the LACSLink folder (LAX_PATH;
// a "%v" at its end replaced by the data version), found whatever its
// letter case. The readers (lacs_data.h, lacs_lookup.h, lacs_street.h) and
// the writer (lacs_writer.h) follow this header and nothing else.
//
// Byte order: numbers are stored most significant byte first and turned
// into native numbers once, when a file is loaded.
//
// Packed tables, read whole; k is the table's number in the failure codes
// of lax_rv9_open (-(10(k-1) + step)):
//
// | k | file        | record | content                                        |
// |---|-------------|--------|------------------------------------------------|
// | 1 | llk_rv9.esd | 26     | new-address records, sorted by key (below)     |
// | 2 | llk_crd.dat | 3      | carrier routes, 4 packed characters            |
// | 3 | llk_dsc.dat | 3      | unit designators, 4 packed characters          |
// | 4 | llk_lln.dat | 4      | last line numbers, 6 packed characters         |
// | 5 | llk_nam.dat | 19     | street names, 28 packed characters             |
// | 6 | llk_pno.dat | 7      | primary numbers, 10 packed characters          |
// | 7 | llk_suf.dat | 3      | street suffixes, 4 packed characters           |
// | 8 | llk_sno.dat | 6      | secondary numbers, 8 packed characters         |
//
// Packed text: n characters are floor(n / 3) 16-bit words, then n mod 3
// single bytes. A word v holds alphabet[v / 1600], alphabet[(v / 40) mod
// 40], alphabet[v mod 40]; a byte b holds alphabet[b]. The alphabet is the
// 40 characters " -./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" (index 0 the
// blank). A word of 64000 or more, or a byte of 40 or more, is damage.
//
// llk_rv9.esd record:
//
// | OFFSET | SIZE | FIELD                                                     |
// |--------|------|-----------------------------------------------------------|
// | 0      | 4    | key: the ZIP+4 of the new address, a number of 9 digits   |
// | 4      | 8    | A, mixed radix (below)                                    |
// | 12     | 8    | B, mixed radix                                            |
// | 20     | 6    | C, mixed radix                                            |
//
// A record whose A, B and C are 0 carries no new address. Otherwise the
// fields are the remainders of x mod r, then x = x div r, in this order; an
// index 0 is empty, an index k >= 1 is record k of the table named:
//
// | from | radix  | field                                                 |
// |------|--------|-------------------------------------------------------|
// | A    | 7      | record type: F, G, H, P, R, S (1 to 6)                 |
// | A    | 9      | predirectional: E, N, NE, NW, S, SE, SW, W (1 to 8)    |
// | A    | 200000 | secondary number low: llk_sno.dat                      |
// | A    | 25     | unit designator: llk_dsc.dat                           |
// | A    | 4      | primary odd/even: B, E, O (1 to 3)                     |
// | A    | 420000 | primary number low: llk_pno.dat                        |
// | A    | rest   | add-on low, 0 to 9999                                  |
// | B    | 9      | postdirectional, as the predirectional                 |
// | B    | 210    | suffix: llk_suf.dat                                    |
// | B    | 4      | secondary odd/even: B, E, O                            |
// | B    | 200000 | secondary number high: llk_sno.dat                     |
// | B    | 420000 | primary number high: llk_pno.dat                       |
// | B    | rest   | add-on high, 0 to 9999                                 |
// | C    | 35000  | last line number: llk_lln.dat                          |
// | C    | 2000   | carrier route: llk_crd.dat                             |
// | C    | rest   | street name: llk_nam.dat                               |
//
// An index past its table or an add-on past 9999 is damage: the record
// does not decode. Keys must not decrease and must have at most 9 digits.
//
// Text tables, read whole, fixed records searched by binary search; keys
// must not decrease and each line feed shown must be there:
//
// | file             | record | fields                                     |
// |------------------|--------|--------------------------------------------|
// | llk_cln.dat      | 49     | last line number (6), state (2), city (13),|
// |                  |        | 28 bytes not read; sorted by last line no. |
// | llk_leftrite.txt | 11     | ZIP+4 (9), side 'L' or 'R', line feed      |
// | llk_strname.txt  | 42     | ZIP (5), predirectional (2), street name   |
// |                  |        | (28), suffix (4), postdirectional (2), line|
// |                  |        | feed; blank-padded; sorted by bytes 0-40   |
// | llk_urbx.lst     | 38     | ZIP+4 (9), urbanization (28), line feed    |
//
// Hashed index: llk.hsl, a bit table, and llk.hs1 to llk.hs6, byte tables;
// each a hashed table (dpv_hashed_table.h) of its own power-of-two size.
//
// Key of an old address line: 55 bytes, the ZIP code (5) and the line (at
// most 50 characters) padded with blanks to 50. D = sha20 of the key.
// The line is known when D's nine probes are set in llk.hsl.
//
// Digest chain: D, then sha20 of the previous digest, and so on, up to 7
// digests (140 bytes); chain byte p is byte p mod 20 of digest p div 20.
// Byte table n (0 to 5, llk.hs(n+1)) is read at positions p = 4n + 1,
// 4n + 2, ...: the 4 chain bytes from p, most significant first, AND the
// table's mask, index the table; a byte 0xFF there means "look further",
// the first other byte is the table's answer. A position whose 4 bytes pass
// the 7 digests is never read: such a lookup fails.
//
// Answers: b0 to b4 are base-254 digits plus one (1 to 254) of the new
// address's 11-digit key (ZIP, add-on, delivery point): N = sum of (b_i -
// 1) * 254^i, at most 99999999999. b5 is a secondary value index (1 to
// 253, lacs_secondary_values) or 0 (254 too) for none.
//
// Collisions (the writer's way, which the reader's rule above allows): all
// lines start at their first position of a table; a cell reached by lines
// whose answers differ, or a cell already marked, is marked 0xFF and those
// lines move on one position; this repeats until every line rests on a
// cell of its own answer (lines with the same answer share it). Cells no
// line rests on or passes hold 0. When a line would pass its 7 digests the
// tables are made twice as large and built again.
#pragma once

#include <cstdint>

namespace lacs_format {

constexpr const char* kSubfolder = "lacs";

// Packed tables, in the order of k (1 to 8).
enum packed_table : int { kRv9 = 0, kCrd, kDsc, kLln, kNam, kPno, kSuf, kSno, kPackedTables };
struct packed_table_info {
  const char* file;
  int record_size;
  int characters;           // characters of a text record (0 for llk_rv9.esd)
  const char* count_error;  // the record count message: count, record size, file size
};
constexpr packed_table_info kPacked[kPackedTables] = {
    {"llk_rv9.esd", 26, 0, "FATAL: ro_rv9esd_cnt(%d) * RV9ESD_REC_LEN(%d) != ro_rv9esd_len(%d)"},
    {"llk_crd.dat", 3, 4, "FATAL: ro_rv9crt_cnt(%d) * RV9CRT_REC_LEN(%d) != ro_rv9crt_len(%d)"},
    {"llk_dsc.dat", 3, 4, "FATAL: ro_rv9uty_cnt(%d) * RV9UTY_REC_LEN(%d) != ro_rv9uty_len(%d)"},
    {"llk_lln.dat", 4, 6, "FATAL: ro_rv9lln_cnt(%d) * RV9LLN_REC_LEN(%d) != ro_rv9lln_len(%d)"},
    {"llk_nam.dat", 19, 28, "FATAL: ro_rv9str_cnt(%d) * RV9STR_REC_LEN(%d) != ro_rv9str_len(%d)"},
    {"llk_pno.dat", 7, 10, "FATAL: ro_rv9pno_cnt(%d) * RV9PNO_REC_LEN(%d) != ro_rv9pno_len(%d)"},
    {"llk_suf.dat", 3, 4, "FATAL: ro_rv9sfx_cnt(%d) * RV9SFX_REC_LEN(%d) != ro_rv9sfx_len(%d)"},
    {"llk_sno.dat", 6, 8, "FATAL: ro_rv9sno_cnt(%d) * RV9SNO_REC_LEN(%d) != ro_rv9sno_len(%d)"},
};

// Text tables, in the order lax_cln_open loads them.
enum text_table : int { kCln = 0, kLeftRite, kStrName, kUrbx, kTextTables };
struct text_table_info {
  const char* file;
  int record_size;
  int key_size;             // bytes compared for the order
  int line_feed;            // offset of the line feed, -1 none
  const char* count_error;  // the record count message: count, record size, file size
};
constexpr text_table_info kText[kTextTables] = {
    {"llk_cln.dat", 49, 6, -1, "FATAL: ro_cln_cnt(%d) * CLN_REC_LEN(%d) != ro_cln_len(%d)\n"},
    {"llk_leftrite.txt", 11, 9, 10, "FATAL: ro_lr9_cnt(%d) * LR9_REC_LEN(%d) != ro_lr9_len(%d)\n"},
    {"llk_strname.txt", 42, 41, 41, "FATAL: ro_str_cnt(%d) * STR_REC_LEN(%d) != ro_str_len(%d)\n"},
    {"llk_urbx.lst", 38, 9, 37, "FATAL: ro_urb_cnt(%d) * URB_REC_LEN(%d) != ro_urb_len(%d)"},
};

// llk_rv9.esd.
constexpr int kRv9KeySize = 4;
constexpr int kRv9ASize = 8;
constexpr int kRv9BSize = 8;
constexpr int kRv9CSize = 6;
constexpr uint32_t kRv9EndKey = 999999999;  // the key of the record added after the last

// Radices of the mixed-radix fields.
constexpr uint64_t kRadixType = 7, kRadixDirectional = 9, kRadixSecondary = 200000, kRadixDesignator = 25,
                   kRadixParity = 4, kRadixPrimary = 420000, kRadixSuffix = 210, kRadixLastLine = 35000,
                   kRadixRoute = 2000;
constexpr int kMaxAddon = 9999;

// Code lists of the mixed-radix fields (index 1 first).
constexpr const char* kRecordTypes = "FGHPRS";
constexpr const char* kDirectionals[8] = {"E", "N", "NE", "NW", "S", "SE", "SW", "W"};
constexpr const char* kParities = "BEO";

// Packed text.
constexpr const char* kAlphabet = " -./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kAlphabetSize = 40;

// llk_strname.txt fields.
constexpr int kStreetZip = 0, kStreetPredir = 5, kStreetName = 7, kStreetSuffix = 35, kStreetPostdir = 39;
constexpr int kStreetKeySize = 41;
constexpr int kStreetNameWidth = 28;

// llk_cln.dat and llk_urbx.lst fields.
constexpr int kCityState = 6, kCityName = 8, kCityNameWidth = 13;
constexpr int kUrbanizationName = 9, kUrbanizationWidth = 28;

// Hashed index.
constexpr const char* kPresenceName = "llk.hsl";
constexpr const char* kByteTableFormat = "llk.hs%d";  // 1 to 6
constexpr int kByteTables = 6;
constexpr int kKeyZipSize = 5;
constexpr int kKeyLineSize = 50;
constexpr int kKeySize = kKeyZipSize + kKeyLineSize;
constexpr int kChainDigests = 7;
constexpr int kChainBytes = kChainDigests * 20;
constexpr int kFoundKeyDigits = 11;
constexpr uint64_t kMaxFoundKey = 99999999999u;
constexpr uint8_t kLookFurther = 0xFF;
constexpr int kDigitBase = 254;
constexpr int kSecondaryValues = 253;

}  // namespace lacs_format

// The secondary values, index 1 at [0] (lacs_secondary_values.cc).
extern const char* const lacs_secondary_values[lacs_format::kSecondaryValues];

// Scans of a ZIP+4 block: listing its add-ons or ranges, summing up its
// number range, and verifying the numbers of a lookup against it.
//
// Scan modes, by letter:
//
// | mode | per record                                                        |
// |------|-------------------------------------------------------------------|
// | 'Z'  | appends the add-on low (zip4_addon_text) and CR LF                |
// | 'R'  | appends "low TAB high TAB add-on low TAB add-on high TAB route    |
// |      | TAB parity TAB L-mark TAB city key TAB" (a leading '-' of low or  |
// |      | high shown as '0'), then CR LF, or "+" CR LF with a city key      |
// | 'r'  | sums up the block: the numeric low and high out, the first text  |
// |      | range's low and high texts (the last record's high when it is a  |
// |      | later text range)                                                 |
// | 'V'  | tries the record against the query's number entries               |
// |      | (zip4_record_match) and notes ranges with a separator             |
// | else | decodes only                                                      |
//
// Thread-safety: a scan works on the caller's block, query and outs; the
// lookups read the block through zip4_block (zip4_block.h), which any
// thread may call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "refdata/zip4_block.h"
#include "refdata/zip4_match.h"

// scan_zp4_buf results besides counts.
constexpr int kZip4ScanOverflow = -1;  // the out text would overflow
constexpr int kZip4ScanDamaged = -2;   // a record runs past the block, or the records do not fill it

// What a scan gives besides its count.
struct zip4_scan_out {
  // Modes 'Z' and 'R': the caller's text buffer of `size` bytes, always
  // NUL-terminated; `used` counts the characters written.
  char* text = nullptr;
  std::size_t size = 0;
  std::size_t used = 0;
  // Mode 'r'.
  int64_t low = 0;
  int64_t high = 0;
  char low_text[kZip4TextSize] = {};
  char high_text[kZip4TextSize] = {};
  // Mode 'V': some range of the block holds a separator ('S' segment), and
  // the number of counted hits (default hits left out).
  bool separator = false;
  int hits = 0;
};

// Decodes the block's records in order and acts on each by mode. route:
// the route kind-2 records without one take; given_addon: the add-on known
// from the input, or empty; query: the lookup of mode 'V' (null: nothing
// is matched). Returns the number of records decoded or, in mode 'V', the
// number of matches (each record and entry that matched counts once,
// default hits included); kZip4ScanOverflow when the text would overflow
// (the text keeps the lines that fit); kZip4ScanDamaged for a damaged
// block, with the text emptied and every entry's results cleared.
[[nodiscard]] int scan_zp4_buf(zip4_query* query, char mode, const zip4_block_view& block, const char* route,
                               const char* given_addon, zip4_scan_out* out);

// Decodes every record of a block into *records (replacing what it held).
// Returns the number of records, or kZip4ScanDamaged with *records empty.
[[nodiscard]] int zip4_decode_block(const zip4_block_view& block, const char* route, std::vector<zip4_record>* records);

// Reads the block at offset of the state's file and scans it (query null).
// Returns the scan's result, or the zip4_block error, logged "zip4_block(%d)"
// under "Zip4Range()" with code -99. An overflow is logged "OVERFLOW" under
// "scan_zp4_buf()", damage "DAMAGED BLOCK".
[[nodiscard]] int Zip4Range(int state_key, int32_t offset, char mode, const char* route, const char* given_addon,
                            zip4_scan_out* out);

// Verifies the query's number entries against its block: sets the
// default-record flag (a negative offset, used as its absolute value, or a
// route text), clears every entry's results and scans in mode 'V' with the
// query's route and given add-on; when nothing matches and a given add-on
// was used, scans once more without it. Sets *separator and *hits from the
// scan. Returns the number of matches, a negative zip4_block error, or a
// negative scan result, logged "ERROR: scan_zp4_buf() hits=%d".
[[nodiscard]] int Zip4RangeLookup(zip4_query* query, bool* separator, int* hits);

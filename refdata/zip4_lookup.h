// The ZIP+4 assignment of one matched candidate: its add-on, carrier route,
// DPV result and ZIP+4 flags text, taken from the candidate's ZIP+4 block.
//
// The lookup tries the candidate's number and its variants (zip4_variants.h)
// against the block (Zip4RangeLookup, zip4_scan.h), evaluates each
// number's hits with the DPV data (zip4_entry_eval.h), chooses one number,
// retries with separators when the block's ranges hold them and nothing
// better was found, and applies the result to the candidate.
//
// The matching engine copies the candidate fields into the query, runs the
// lookup and copies them back, so this layer needs no engine record. The
// thread-wide inputs it reads besides the query: the Puerto Rico flag of
// the common context (common/thread_context.h) and, for records of a
// non-default city, the city words of the lookup scope (lookup_scope.h)
// and the city_words hook (lookup_scorers.h).
//
// Thread-safety: the query belongs to the calling thread; the block and
// DPV reads are those of zip4_block.h and dpv_interface.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "refdata/zip4_match.h"

constexpr int kZip4NumberLimit = 10;           // longest number looked up
constexpr int kZip4SecondaryNumberLimit = 8;   // for highrise and firm candidates
constexpr std::size_t kZip4NumberSize = 65;    // candidate number fields
constexpr std::size_t kZip4NotesSize = 33;     // z4_notes
constexpr std::size_t kZip4LogTextSize = 384;  // notes and result of the CASS log part
constexpr std::size_t kZip4LogPartSize = kZip4LogTextSize + 4;

// The fields of a candidate (the engine's phy_candidate) that the lookup
// reads and writes.
struct zip4_candidate {
  // Read.
  char record_type = 'S';  // 'S', 'H', 'F', 'P', 'R', 'M', 'G'
  char unit[5] = {};       // unit designator, passed to the DPV test
  // The number looked up is the secondary for 'H' and 'F', else the
  // primary. The lookup trims its trailing blanks and, on a result, gives
  // it the form of the number that found it (12-5 for 125).
  char primary[kZip4NumberSize] = {};
  char secondary[kZip4NumberSize] = {};
  // The rule byte of the number looked up: 1 when the entry that found the
  // add-on is the number with its leading '0' written '-', else 0.
  uint8_t primary_rule = 0;
  uint8_t secondary_rule = 0;
  // Written.
  char zip4[kZip4AddonSize] = {};  // four digits, a code text, or empty
  char carrier_route[kZip4RouteSize] = {};
  char z4_notes[kZip4NotesSize] = {};  // the ZIP+4 flags text
  uint8_t dpv_result = 255;
  int32_t city_key = -1;  // the non-default city of the record; -1 none
  int32_t aux = 0;        // the record's auxiliary number
};

struct zip4_lookup_query {
  // The block (state key, rng offset), the unique-ZIP flag, the route text
  // of kind-2 records, the given add-on and the request record number. The
  // lookup makes the number entries itself.
  zip4_query scan;
  bool variants = false;  // also try the letter and separator variants of a number
  char zip[6] = {};       // the candidate's 5-digit ZIP
  // From the thread's match record.
  bool trailing_marker = false;  // the number was followed by a marker: also try number "-0"
  bool pmb = false;              // the address carries a private mailbox number
  bool diagnostic = false;       // write the CASS log part
  zip4_candidate candidate;
  // Diagnostic mode: the ZIP+4 part of the CASS log (casslog_zip4_part).
  char cass_part[kZip4LogPartSize] = {};
};

// Assigns the ZIP+4 of the query's candidate. Returns the position in the
// block (1 for the first record) of the record that gave the add-on, 0
// when the result comes from the records' code flags alone ("BLDG",
// "FIRM"); -1 when the number is too long, the assignment is ambiguous or
// finds nothing, or the flags text holds "USX"; a negative zip4_block or
// scan error when the block cannot be read; kLookupNoScorer when a
// non-default city had to be compared and the city_words hook is unset.
// On every return but "too long" the candidate's add-on, route, flags text
// and DPV result are replaced.
[[nodiscard]] int Zip4Lookup(zip4_lookup_query* query);

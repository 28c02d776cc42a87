// Matching one ZIP+4 record against the numbers of a lookup.
//
// A lookup (zip4_query) names a block and holds number entries: the number
// to look up and its variants. The verification scan (zip4_scan.h, mode
// 'V') tries every record of the block against the entries; a record that
// admits an entry's number becomes a hit in that entry's list, with the
// add-on, route and flag word it gives.
//
// Thread-safety: a query belongs to one thread. The only process-wide state
// is the number of the last request whose hit-list overflow was logged.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "refdata/zip4_addon.h"
#include "refdata/zip4_number.h"
#include "refdata/zip4_record.h"

constexpr int kZip4MaxHits = 127;
constexpr int kZip4EntryTextSize = 64;

// One record that admits an entry's number.
struct zip4_hit {
  char addon[kZip4AddonSize] = {};  // "%04d", or a code text ("NDEL", "BLDG", ...)
  char route[kZip4RouteSize] = {};  // the record's route, its letter upper-cased
  int32_t city_key = -1;
  int32_t aux = 0;
  int position = 0;    // the record's place in the block, 1 for the first
  uint16_t flags = 0;  // kZip4* bits of zip4_record.h
};

// A number to look up, with what the scan found for it.
struct zip4_number_entry {
  // The number. A text range that admits it with another digit form or
  // separator rewrites it in the range's own form.
  char text[kZip4EntryTextSize] = {};
  int number_class = 1;   // zip4_number_class of the number
  char parity = 'B';      // zip4_number_parity of the number
  bool has_form = false;  // classes 2 and 3: the normal form exists
  zip4_number_form form;
  int64_t value = 0;  // the number's leading integer
  // Add-on-only mode: the add-on text of the block's record without number.
  char addon[kZip4AddonSize] = {};
  int32_t lowest_addon = -1;  // the lowest add-on of the records that admitted it; -1 none
  int hit_count = 0;
  zip4_hit hits[kZip4MaxHits];
};

// An entry for a number text, cut to kZip4EntryTextSize - 1 characters.
void zip4_make_entry(std::string_view number, zip4_number_entry* entry);

// Empties an entry's results (hits, lowest add-on, add-on text).
void zip4_clear_results(zip4_number_entry* entry);

// The request of one ZIP+4 lookup.
struct zip4_query {
  int state_key = -1;
  int32_t offset = 0;            // the block's `rng`; given negative, records without number admit any number
  bool unique_zip = false;       // the ZIP is a unique ZIP
  bool addon_only = false;       // records without number give their add-on to entry 0, nothing else matches
  bool default_records = false;  // records without number admit any number, as default hits (set by Zip4RangeLookup)
  char record_type = 0;          // the candidate's record type letter ('S', 'H', 'F', 'P', 'R', 'M', ...)
  bool has_secondary = false;    // the candidate has a secondary designator or number
  char route[16] = {};           // the route text that kind-2 records without a route take ("RR 12")
  char given_addon[kZip4AddonSize] = {};  // an add-on known from the input, or empty
  int request_record = 0;                 // the request record number of the thread's connection (overflow log)
  std::vector<zip4_number_entry> entries;
};

// Class, form and value of a record's low and high, computed once per
// record for all entries.
struct zip4_range_forms {
  int low_class = 1;
  bool has_forms = false;  // low and high both have normal forms that agree
  zip4_number_form low;
  zip4_number_form high;
  int64_t low_value = 0;  // leading integers
  int64_t high_value = 0;
};

// Classifies the low and high of a record with a number. The low's form is
// set whenever the low has one, even when the high has none.
void zip4_classify_range(const zip4_record& record, zip4_range_forms* forms);

// What zip4_record_match found.
constexpr int kZip4NoMatch = 0;
constexpr int kZip4CountedMatch = 1;  // a hit that counts
constexpr int kZip4DefaultMatch = 2;  // a hit of a record without number that does not count

// Tries one record (at position in its block) against one entry: parity,
// then the record without number, the numeric range or the text range, and
// appends the hit to the entry's list. given_addon is the add-on known from
// the input, or empty. Returns kZip4NoMatch, kZip4CountedMatch or kZip4DefaultMatch; a
// match whose hit finds the list full (kZip4MaxHits) still counts, and the
// hit is dropped and logged "push_z4() overflow" once per request record.
int zip4_record_match(const zip4_query& query, const zip4_record& record, const zip4_range_forms& forms, int position,
                      const char* given_addon, zip4_number_entry* entry);

// The add-on a record without number, or a numeric range, gives a number
// of leading integer number_value: the record's add-on low, or for a record
// with an add-on range the given add-on (when the range is one number and
// the given add-on lies in the add-on range) or add-on low + number_value -
// the low's value. A result past 9999 is the code kCodeOther.
int32_t zip4_numeric_addon(const zip4_record& record, int64_t number_value, int64_t low_value, const char* given_addon);

// Writes an add-on or code into a hit as zip4_addon_code does: the text,
// the route (its lower-case letter upper-cased with flag 8), and the code
// flags 1 (NDEL and other codes), 2 (BLDG), 4 (FIRM), 8 (ALTR, with 2 when
// the route is "BLDG").
void zip4_addon_code(int32_t addon, const char* route, zip4_hit* hit);

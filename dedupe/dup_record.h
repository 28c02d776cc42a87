// The match record of duplicate detection: what it keeps of one coded-list
// line to sort the list by address and to compare names within a run.
//
// Thread-safety: a record belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dedupe/dup_name.h"
#include "dedupe/fuzzy_name.h"

// Marks of a record; a positive mark is the number of the run the record is
// a member of while that run is decided (its first record's offset + 1).
enum dup_mark : std::int64_t {
  DUP_UNDECIDED = 0,
  DUP_DUPLICATE = -1,
  DUP_KEPT = -2,
};

// Groups of categories: each group is sorted and searched on its own.
enum dup_group : int {
  DUP_GROUP_UNCODED = 0,     // category 0 (and negative): parsed, then dropped
  DUP_GROUP_NON_AUTO = 1,    // categories 2 and 3
  DUP_GROUP_AUTOMATION = 2,  // categories 4 and up
};

// The group of a category; category 1 records are never matched and have
// none (-1).
int dup_group_of(int category);

// Longest delivery line that is split into address pieces.
constexpr std::size_t DUP_DELIVERY_LINE_MAX = 127;

// What name comparison computes once per record, on first need.
struct dup_name_cache {
  std::unique_ptr<phonetic_codes> first_codes, middle_codes, last_codes;
  std::unique_ptr<std::string> first_nicknames, middle_nicknames;  // nickname_list's text
};

struct DUP_RECORD {
  std::int64_t offset = 0;  // byte offset of the record's line in the list
  // Bytes of the record's text without its own line end; the line is
  // written back as these bytes and CR LF.
  std::int64_t length = 0;
  std::int64_t mark = DUP_UNDECIDED;
  int category = 0;
  char zip5[6] = {};
  char zip4[5] = {};
  char delivery_point[3] = {};
  int rural_route = 0;       // 1 "RR" in F=, -1 "R1", else 0
  int highrise_default = 0;  // 1 when the Q=H value holds a D from its third character on
  int highrise = 0;          // 1 when the result code holds Q=H
  bool has_address = false;  // false for a delivery line too long to split
  std::string address_key;   // the delivery line up to its first double blank
  std::string address_part[3];  // pieces 2 to 4; empty when missing
  int firm_words = 0;
  std::string name;          // the cleaned name text, empty when the record has none
  std::string first, middle, last, suffix;  // parsed and normalised; empty when missing
  std::unique_ptr<dup_name_cache> cache;    // built by the first comparison that needs it
  DUP_RECORD* previous = nullptr;
  DUP_RECORD* next = nullptr;
  // A later record of the list with only decided records between: the way
  // a scan passes over decided records without visiting them again.
  DUP_RECORD* next_open = nullptr;
};

// The fields of one coded-list line that a match record is made of.
struct list_record_view {
  std::string_view result_code;
  std::string_view name_1;
  std::string_view name_2;
  std::string_view delivery_line;
  std::string_view last_line;
};

// The leading decimal number of a result code (its category); -1 when it
// does not begin with a digit.
int dup_category(std::string_view result_code);

// Fills *record (offset, length and links are the caller's) from the
// fields of a line of `group` (dup_group). Returns 0, or -1 after the log
// entry "FATAL parse_record() ERROR" with the reason and the field it
// concerns: "AUTO DP NOT FOUND" (automation, no D=), "AUTO ZP6 NOT FOUND"
// (category 3, no P=), "AUTO ZIP NOT FOUND" (a last line too short for the
// ZIP and ZIP+4 of groups 1 and 2). Nothing outside the fields is read.
int parse_record(const list_record_view& fields, int group, int category, DUP_RECORD* record);

// Sort order of match records: ZIP5, address key, high-rise records before
// the others, ZIP+4 between records that are not high-rise, address pieces
// 2 to 4 (a missing piece first), ZIP+4. Returns -1, 0 or 1.
int dup_key_compare(const DUP_RECORD& a, const DUP_RECORD& b);

// dup_key_compare, with equal keys putting the new record after the one
// already sorted: -1 or 1, never 0.
int compare_dup_records(const DUP_RECORD* new_record, const DUP_RECORD* sorted_record);

// A coded list read into match records: the category-1 lines that are
// copied as they are, and the three lists that are searched for duplicates
// (category 2, category 3, automation categories), each sorted and linked.
//
// Thread-safety: a dup_lists belongs to one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "dedupe/dup_find.h"
#include "dedupe/dup_record.h"

// Where a line lies in the list: its text without its own line end.
struct dup_line_span {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// The lists in the order they are searched and saved.
enum dup_list_index : int {
  DUP_LIST_CATEGORY_2 = 0,
  DUP_LIST_CATEGORY_3 = 1,
  DUP_LIST_AUTOMATION = 2,
  DUP_LIST_COUNT = 3,
};

struct dup_lists {
  std::deque<DUP_RECORD> records;                 // every parsed record; addresses stay put
  std::vector<DUP_RECORD*> lists[DUP_LIST_COUNT];  // sorted by sort_dup_lists
  std::vector<dup_line_span> category_1;          // in list order
  std::int64_t total = 0;      // records read
  std::int64_t uncoded = 0;    // category 0 (and no category): in neither output
  std::int64_t automation = 0;
  std::int64_t non_automation = 0;
};

// Results of read_dup_list.
enum dup_read_result : int {
  DUP_READ_OK = 0,
  DUP_READ_PARSE = -1,   // parse_record failed (logged)
  DUP_READ_SYNTAX = -2,  // a line the comma reader rejects (logged)
};

// Reads every line of a coded list held in `list` into *out, in list
// order: category 1 as a span, every other record parsed (category 0
// then dropped). Offsets are 64-bit. Returns a dup_read_result; *out holds
// the lines before a failing one.
[[nodiscard]] int read_dup_list(std::string_view list, dup_lists* out);

// Sorts each list by compare_dup_records (equal keys keep list order) and
// links it.
void sort_dup_lists(dup_lists* lists);

// Searches the three lists in their order.
void find_duplicates_in_lists(dup_lists* lists, dup_search& search);

// A line's text in the list, without its line end; written back followed
// by CR LF.
std::string_view dup_line_text(std::string_view list, std::int64_t offset, std::int64_t length);

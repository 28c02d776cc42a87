// A coded list read into match records: the category-1 lines that are
// copied as they are, and the three lists that are searched for duplicates
// (category 2, category 3, automation categories), each sorted and linked.
// Only the match records are held: a list in a file is read through a
// window of a few MiB, and its lines are read back by offset and length.
//
// Thread-safety: a dup_lists belongs to one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dedupe/dup_find.h"
#include "dedupe/dup_record.h"

// Where a line lies in the list: its bytes, its own line end (CR LF, LF or
// CR) included; the last line of a list may have none.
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
  std::vector<dup_line_span> category_1;          // in list order, when read from a text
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
  DUP_READ_IO = -3,      // the list cannot be read (logged, errno kept)
  DUP_READ_SINK = -4,    // the category-1 sink returned false
};

// Reads every line of a coded list held in `list` into *out, in list
// order: category 1 as a span in out->category_1, every other record
// parsed (category 0 then dropped). Offsets are 64-bit. Returns a
// dup_read_result; *out holds the lines before a failing one.
[[nodiscard]] int read_dup_list(std::string_view list, dup_lists* out);

// Receives a category-1 line (its bytes, line end included) at once.
using dup_line_sink = std::function<bool(std::string_view line)>;

// The same over the open file `fd`, read from its start without moving
// its position; category-1 lines go to `category_1` instead of
// out->category_1. Memory: the records and a window of a few MiB.
[[nodiscard]] int read_dup_list(int fd, dup_lists* out, const dup_line_sink& category_1);

// Sorts each list by compare_dup_records (equal keys keep list order) and
// links it.
void sort_dup_lists(dup_lists* lists);

// Searches the three lists in their order.
void find_duplicates_in_lists(dup_lists* lists, dup_search& search);

// A line's bytes in a list held as text; empty when they lie outside it.
std::string_view dup_line_text(std::string_view list, std::int64_t offset, std::int64_t length);

// Reads a line's bytes at `offset` of the open file `fd` into *line.
// False with errno on a read error, or with errno 0 when the file ends
// before the line does.
[[nodiscard]] bool read_dup_line(int fd, std::int64_t offset, std::int64_t length, std::string* line);

// Writes a line to an output: its bytes as they are, and CR LF after them
// when they end without a line end (the last line of a list), so that the
// next line does not run on from it. False with errno on a failed write.
// Decision: CR LF, the line end the batch program writes its lists with.
[[nodiscard]] bool write_dup_line(std::FILE* out, std::string_view line);

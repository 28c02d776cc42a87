/*
 * Copies an input list record by record to an output list, sending refused records to an exception
 * list. Reading and writing both take their layout from the one file_desc of the shared lists
 * context, so the loop swaps the right description in before each call.
 */
#include "lists/relist.h"

#include "lists/delimited_record.h"
#include "lists/list_context.h"
#include "lists/list_files.h"

int relist(const imp_def* reader, const imp_def* writer, const std::string& in_path, const std::string& out_path,
           relist_counts* counts) {
  lists_context& c = lists();
  *counts = relist_counts{};
  if (reader != nullptr) c.file_desc = *reader;
  if (ImpOpen(in_path.c_str(), 0, nullptr, nullptr) != 0) return -1;
  uint32_t first = 0;
  if (reader == nullptr) {
    if (read_delimited(0, 0, true, nullptr) != 0) return -1;
    // Record 0 was the header, so data starts at record 1.
    first = 1;
  }
  const imp_def in_desc = c.file_desc;
  const imp_def out_desc = writer != nullptr ? *writer : in_desc;
  c.file_desc = out_desc;
  if (AutoOpen(out_path.c_str()) != 0 || ExceptionOpen((out_path + ".ztx").c_str()) != 0) return -1;
  std::string record;
  for (uint32_t n = first;; ++n) {
    c.file_desc = in_desc;
    const int got = read_address_record(n, true);
    // The end of the input leaves the loop before the record is counted.
    if (got == -9999) break;
    ++counts->read;
    c.file_desc = out_desc;
    if (got != 0) {
      ++counts->exceptions;
      (void)write_exception("record " + std::to_string(n + 1) + " not read: " + std::to_string(got));
      continue;
    }
    c.record.result_digit = 0;
    if (write_address_record(record) == 0) {
      ++counts->written;
    } else {
      ++counts->exceptions;
      (void)write_exception(record);
    }
  }
  const bool closed = ImpClose() == 0 && AutoClose() == 0 && ExceptionClose() == 0;
  return closed ? 0 : -1;
}

// Reading a batch input list record by record, as its OVD description
// places the fields (batchsvc/ovd_description.h).
//
// Delimited lists are read with the list library's CSV reader in the batch
// dialect (',' delimiter, '"' qualifier, at least 4,096 characters a
// record). Each field is taken by its column and squeezed; limits and the
// log line of a field over its limit (the field stays empty, or a join
// keeps the parts before the one that would pass; the record is still used):
//   | field        | max | log text                                          |
//   |--------------|-----|---------------------------------------------------|
//   | key          | 255 | "record(%d) KEY_OVERFLOW len=%d max(%d)"          |
//   | person       | 80  | "record(%d) NAME_OVERFLOW len=%d max(%d)"         |
//   | company      | 80  | "record(%d) COMPANY_NAME_OVERFLOW len=%d max(%d)" |
//   | address 1, 2 | 80  | "record(%d) DELIVERY_LINE_%d_OVERFLOW len=%d max(%d)" |
//   | last line    | 80  | "record(%d) LAST_LINE_OVERFLOW len=%d max(%d)"    |
//
// Fixed-field lists: a line must be exactly the described record length
// ("Fixed-field Bad Record Length", -2, fields left empty); each field is
// cut at its column and width, at most 255 characters, trailing blanks
// dropped, squeezed; a name or last line joined from parts over 255
// characters becomes "NAME_OVERFLOW" / "LAST_LINE_OVERFLOW".
//
// Thread-safety: a reader belongs to one thread at a time.
#pragma once

#include <cstdio>
#include <string>

#include "batchsvc/input_record.h"
#include "batchsvc/ovd_description.h"
#include "lists/csv_reader.h"

namespace batchsvc {

inline constexpr int kListEnd = -9999;
inline constexpr int kDelimitedFieldMax = 80;
inline constexpr int kFixedLineMax = 4095;

class list_reader {
 public:
  list_reader() = default;
  ~list_reader();
  list_reader(const list_reader&) = delete;
  list_reader& operator=(const list_reader&) = delete;

  // Opens the list ("rb"). False with errno when it cannot be opened.
  [[nodiscard]] bool open(const std::string& path, const ovd_map& map, int spc_delim);

  // Reads the next record into *r (cleared first). Returns 0; -1 for a CSV
  // syntax error or a read failure; -2 for a delimited record over its
  // longest length or a fixed-field line of the wrong length; kListEnd at
  // the end of the list.
  int next(input_record* r);

  // Appends the echo of the record last read as CSV fields, each after a
  // comma: every field of a delimited record (from the seventh with the
  // built-in description), or the whole line of a fixed-field record.
  void append_echo(std::string& out) const;

  // The fields of the record last read in CSV form joined by commas, for
  // the header file (delimited lists), or "fixed_field_input".
  std::string header_text() const;

  // Back to the first record. False with errno.
  [[nodiscard]] bool rewind();

  // Whether a field over its limit is logged (it is counted either way): on
  // for the first pass over a list, off for the passes that read it again.
  void log_overflows(bool on) { log_overflows_ = on; }

  int records_read() const { return records_read_; }
  int field_overflows() const { return overflows_; }

 private:
  int next_delimited(input_record* r);
  int next_fixed(input_record* r);
  std::string delimited_field(const ovd_field& f) const;
  void take_limited(std::string* out, std::string text, int max, const char* what, int line) ;

  std::FILE* in_ = nullptr;
  ovd_map map_;
  int longest_ = 0;
  csv_store store_;
  std::string line_;
  uint8_t line_mode_ = 0;
  int records_read_ = 0;
  int overflows_ = 0;
  bool log_overflows_ = true;
};

// One field in CSV form for the batch program's files: in double quotes,
// inner quotes doubled, when it holds a quote, a comma or a byte below 32;
// with quote_high also for bytes above 127.
void append_csv_field(std::string& out, std::string_view field, bool quote_high = false);

}  // namespace batchsvc

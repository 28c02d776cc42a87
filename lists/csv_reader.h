// The delimited (CSV) reader and writer.
//
// A record is read one character at a time through a 9-state machine over 4
// character classes (csv_state_table). One reader serves the list library
// and the batch program; their differences (how the longest record is
// chosen, the log texts, which bytes the writer quotes) are a csv_dialect.
//
// Record rules: a CR or LF ends the record except inside a qualified field;
// runs of line ends between records vanish; a doubled qualifier inside a
// qualified field is one qualifier; a qualifier inside an unqualified
// field, anything but a delimiter or the record end after a closing
// qualifier, a qualified field left open at the end of the file, and a NUL
// byte anywhere are syntax errors at their byte. A record of the longest
// length or more is an overflow; the reader then skips to its line end.
// Fields beyond the 512th run on into the 512th.
//
// Thread-safety: a store belongs to one reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Character classes.
enum csv_class : uint8_t { kCsvQualifier = 0, kCsvDelimiter = 1, kCsvOther = 2, kCsvEnd = 3 };

// States; entering a state performs its action (see csv_action).
enum csv_state : uint8_t {
  kCsvFieldStart = 0,       // end the current field, start the next
  kCsvUnquoted = 1,         // append the character
  kCsvOpenQualifier = 2,    // nothing
  kCsvQuoted = 3,           // append the character
  kCsvQualInQuotes = 4,     // append the character (a doubled or closing qualifier)
  kCsvRecordEnd = 5,        // end the current field
  kCsvError = 6,            // record the position when none is recorded
  kCsvCloseAtEnd = 7,       // drop the qualifier, end the field, then state 5
  kCsvCloseBeforeDelim = 8  // drop the qualifier, end the field and start the next, then state 0
};

// Next state by current state and character class.
extern const uint8_t csv_state_table[9][4];

constexpr int kCsvMaxFields = 512;

// The fields of the record last read.
struct csv_store {
  std::string raw;               // the record's text as read
  std::string text;              // field texts, each ended by NUL
  std::vector<uint32_t> starts;  // start of each field in text (at most 512)
  int count = 0;                 // fields read (may pass 512)
  int error_pos = -1;            // 0-based byte of the first syntax error, -1 none
  uint32_t record_number = 0;    // 0-based number of the record being read

  // Field i (0-based, below min(count, 512)).
  std::string_view field(int i) const;
};

// Result codes of fscan_csv.
enum csv_result : int { kCsvSyntax = -1, kCsvOverflow = -2, kCsvEof = -9999 };

// Reads one record from `in`: at most `longest` characters (a record of
// `longest` characters or more is an overflow). delimiter and qualifier 0
// mean none. Returns the field count, kCsvSyntax, kCsvOverflow or kCsvEof
// (end of file with nothing read). The store holds the record afterwards.
[[nodiscard]] int fscan_csv(std::FILE* in, csv_store& store, char delimiter, char qualifier, int longest);

// The same over a text in memory; *consumed receives the bytes taken.
[[nodiscard]] int scan_csv_text(std::string_view input, std::size_t* consumed, csv_store& store, char delimiter,
                                char qualifier, int longest);

// How a caller of the reader and writer behaves.
struct csv_dialect {
  int raise_to;               // a smaller longest-record setting is raised to this (0: never)
  int minimum;                // records are read with at least this longest length
  const char* syntax_text;    // log text: record number + 1, byte + 1
  const char* overflow_text;  // log text: record number + 1, longest setting
  bool quote_high_bytes;      // the writer also quotes bytes above 127
};

// The list library's reader (raises SPC_DELIM to 8192) and the batch
// program's (never raises, reads at least 4,096 characters; its writer,
// called with ',' and '"', leaves bytes above 127 unquoted), and the
// product library's CSV writer (called with ',' and '"').
extern const csv_dialect kListCsv;
extern const csv_dialect kBatchCsv;
extern const csv_dialect kProductCsv;

// The longest record the dialect reads for a SPC_DELIM setting.
int csv_longest(const csv_dialect& dialect, int spc_delim);

// Appends one field in delimited form: in qualifiers, with each inner
// qualifier doubled, when a qualifier is configured and the field holds the
// qualifier, the delimiter, a byte below 32 or (dialect) above 127. Without
// a qualifier the field is appended unchanged.
void qualify_field(std::string& out, std::string_view field, char delimiter, char qualifier,
                   const csv_dialect& dialect = kListCsv);

// As qualify_field into a caller's buffer of `size` bytes (NUL-terminated).
// Returns the position of the NUL, or nullptr when the field would not fit
// (the buffer then holds an empty text).
char* qualify_field(char* dest, std::size_t size, const char* field, char delimiter, char qualifier,
                    const csv_dialect& dialect = kListCsv);

// The AMS-II query layer: runs the statements of the reference-data lookups
// on the calling thread's own connection and turns their results into the
// plain texts that the lookups parse.
//
// Callers format a statement into the statement buffer of their thread's
// context (amsii_statement) and then call CountAMSII, FetchAMSII or
// FetchAMSII_CD, which run what it holds. Every text value of a statement
// goes through amsii_escape first; numbers are written as decimal integers.
//
// Result texts:
//   query_rows (FetchAMSII): for every row, in the server's order, each
//     field's text followed by TAB, the TAB after the last field replaced by
//     CR LF; a NULL or empty field gives an empty text; the whole text ends
//     with NUL. No rows give the empty text. (12, MAIN) and (14, OAK) read
//     "12\tMAIN\r\n14\tOAK\r\n".
//   comma list (FetchAMSII_CD): every field of every row, in row and field
//     order, joined by ','; the empty text when there are no rows.
//
// Failures are logged with NUVLogErr: the code, the caller's location (most
// callers pass "fx()"), the statement, and the server's error text or a
// fixed text. A failed statement never stops the process; a lost connection
// is made anew and the statement run once more (amsii_connect.h).
//
// Thread-safety: each function works on the calling thread's context only
// (amsii_context.h); no lock is taken.
#pragma once

#include <cstddef>
#include <string_view>

// Result codes of the layer (the lookups return the same numbers).
enum amsii_rc : int {
  kAmsiiOk = 0,
  kAmsiiStatementFailed = -1,  // logged with the MySQL error number
  kAmsiiNoResult = -2,         // the statement gave no result set
  kAmsiiBadShape = -3,         // not the expected rows or columns, or a full buffer
  kAmsiiTooManyRows = -4,      // more rows than the caller can hold
};

// The name of a result code ("statement failed", ...); "unknown" for others.
const char* amsii_rc_name(int rc);

// MySQL's error number for a table that does not exist.
constexpr unsigned kMysqlNoSuchTable = 1146;

// Formats a statement into the calling thread's statement buffer. Returns
// its length, or -1 when it would not fit (the buffer is then emptied and
// the overflow logged with code -1 under "amsii_statement()"), so that no
// cut statement ever runs.
[[gnu::format(printf, 1, 2)]] int amsii_statement(const char* format, ...);

// Writes `text` as the inside of a single-quoted SQL literal into out
// (capacity cap, NUL-terminated): characters below 32 are dropped, then the
// text is escaped with mysql_real_escape_string on the calling thread's
// connection, or, without one, a backslash is put before each quote,
// double quote and backslash. Returns the length written, or -1 (out empty)
// when the result would not fit.
int amsii_escape(char* out, std::size_t cap, std::string_view text);

// Runs the statement buffer and returns the single count it yields.
// A missing table (MySQL error 1146) sets *missing to 1 and returns 0
// without a log line; otherwise *missing becomes 0 once the statement ran.
// Returns the count (a one-row, one-column result read as a decimal number,
// 0 for a text or NULL), 0 for the status rows of a statement that begins
// with "LOAD" (index preloads), or -1 (statement failed), -2 (no result
// set), -3 ("Not count(*) result"). missing may be null.
[[nodiscard]] int CountAMSII(const char* location, int* missing);

// Runs the statement buffer and writes its rows as query_rows into buffer
// (capacity bytes), or into the thread's rows buffer when buffer is null.
// Returns the text. *count receives the number of rows, or -1 (statement
// failed), -2 (no result set), -3 ("Buffer Overflow": the rows did not fit;
// the text is then empty). The rows stream from the server.
char* FetchAMSII(const char* location, int* count, char* buffer, std::size_t capacity);

// Runs the statement buffer and writes every value as a comma list into the
// thread's rows buffer; returns the text. *count receives the number of
// rows, or -1 (statement failed), -2 (no result set, logged with -3), -3
// ("Buffer Overflow"). A statement whose condition holds an empty list
// "IN ()" matches nothing: it is not run, and the result is the empty text
// with count 0.
char* FetchAMSII_CD(const char* location, int* count);

// Runs `statement` (not the statement buffer), a statement that yields no
// rows. Returns 0, or the MySQL error number (logged under "fx()"). A null
// statement is the empty one, which the server refuses.
[[nodiscard]] int ExecAMSII(const char* statement);

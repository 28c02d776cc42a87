// Statements of the reference-data lookups: building them safely in the
// thread's statement buffer, and reading their results.
//
// sql_statement writes one statement into the calling thread's statement
// buffer (amsii_context.h). SQL of the program's own goes in through add
// and addf; every text that comes from an address, a request or a fetched
// row goes in through literal, like_literal or name_condition, which
// escape it on the thread's connection; a null text pointer given to any
// of them is the empty text. Key lists go in through key_condition, which
// admits only decimal keys joined by ','; the search selections of the
// lookup scope (lookup_scope.h) go in through zip_area, zip_order_by and
// urbanization, the only code that turns them into SQL. A statement that
// would not fit, or that was handed a malformed key list, is refused
// (logged, and the buffer emptied) and never runs; one whose key list or
// ZIP selection is empty can match nothing and does not run either.
//
// stored_rows stores a whole result (the one-row lookups); row_stream reads
// one row at a time while the rows stream from the server (the fetches).
// Both free their result on every path, and both log a failed statement
// with the MySQL error number, the caller's location, the statement and
// the server's error text.
//
// Thread-safety: everything works on the calling thread's context only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "refdata/lookup_cache.h"
#include "refdata/lookup_scope.h"

struct st_mysql_res;

// A text handed to the statement builder: a null pointer reads as the
// empty text, so that no caller's null ever reaches the escaping. Built
// implicitly from the text forms the callers hold.
class sql_text {
 public:
  sql_text(const char* text) : view_(text != nullptr ? std::string_view(text) : std::string_view()) {}
  sql_text(std::string_view text) : view_(text) {}
  sql_text(const std::string& text) : view_(text) {}
  std::string_view view() const { return view_; }

 private:
  std::string_view view_;
};

// What finish() says about a built statement.
enum sql_ready : int {
  kSqlReady = 0,     // in the statement buffer, to be run
  kSqlNothing = 1,   // it holds an empty key list: no row can match, so it is not run
  kSqlRefused = -1,  // too long or malformed, refused and logged
};

class sql_statement {
 public:
  // Starts an empty statement in the calling thread's statement buffer.
  sql_statement();
  sql_statement(const sql_statement&) = delete;
  sql_statement& operator=(const sql_statement&) = delete;

  // SQL text of the program's own (never input).
  sql_statement& add(std::string_view sql);
  // printf-style SQL of the program's own: numbers and fixed words.
  sql_statement& addf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // 'value', escaped (characters below 32 dropped).
  sql_statement& literal(sql_text value);
  // 'pattern' for LIKE: '%' and '_' keep their pattern meaning, a backslash
  // stands for itself.
  sql_statement& like_literal(sql_text pattern);
  // A LIKE literal that matches the texts holding text, every character of
  // text taken as itself: any characters may come before it (any_before)
  // and after it (any_after).
  sql_statement& like_text(sql_text text, bool any_before, bool any_after);
  // like_text(prefix, false, true): the texts beginning with prefix.
  sql_statement& begins_with(sql_text prefix) { return like_text(prefix, false, true); }
  // "column LIKE 'name'" when the name holds '%' or '_', else
  // "column = 'name'".
  sql_statement& name_condition(std::string_view column, sql_text name);
  // "column=K" for one key, "column IN (K1,K2,...)" for several. An empty
  // list makes the statement match nothing; anything but decimal keys
  // joined by ',' refuses it.
  sql_statement& key_condition(std::string_view column, sql_text keys);
  // "column NOT IN (K1,...)"; an empty list adds "1=1" (nothing excluded);
  // anything but decimal keys joined by ',' refuses the statement.
  sql_statement& key_exclusion(std::string_view column, sql_text keys);
  // "column IS NULL" when value is negative, else "column=%d".
  sql_statement& key_or_null(std::string_view column, int value);

  // The WHERE clause of a street search's ZIPs, over the columns apz and
  // apg of the street table: "WHERE apz=K" for one ZIP, "WHERE apz IN
  // (K1,...)" for a list (also of one key), "WHERE apg=G" for a city group.
  // An empty selection makes the statement match nothing.
  sql_statement& zip_area(const zip_selection& zips);
  // The ORDER BY of a street search: nothing for none, " ORDER BY svc" for
  // by_service, " ORDER BY abs(apz - K),svc" for nearest_first with K the
  // zip_key (by_service when zip_key is negative).
  sql_statement& zip_order_by(zip_order order, int zip_key);
  // The urbanization condition of a street search, as a further condition:
  // " AND (apu=K)" or " AND (apu IN (K1,...))" within the keys,
  // " AND ((apu!=K OR apu IS NULL))" or
  // " AND ((apu NOT IN (K1,...) OR apu IS NULL))" outside them; nothing
  // for none or outside no key. Within no key matches nothing.
  sql_statement& urbanization(const urbanization_condition& condition);

  // Whether the statement may run: kSqlReady, kSqlNothing, or kSqlRefused
  // after logging "statement too long" or "bad key list" with code -1 under
  // location (the buffer is then emptied).
  [[nodiscard]] int finish(const char* location);

  const char* text() const;

 private:
  bool reserve_failed(std::size_t more);
  // Writes the keys as "K1,K2,...".
  sql_statement& key_numbers(std::span<const int> keys);
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool too_long_ = false;
  bool bad_keys_ = false;
  bool nothing_ = false;
};

// True when text is a LIKE pattern: it holds '%' or '_'.
bool sql_is_pattern(std::string_view text);

// True when text is one or more decimal keys (1 to 10 digits each) joined
// by single commas.
bool sql_is_key_list(std::string_view text);

// The statement through CountAMSII: its count, or 0 (missing 0) when it
// can match nothing, -1 when it was refused.
[[nodiscard]] int sql_count(sql_statement& s, const char* location, int* missing);

// The statement through FetchAMSII into buffer (null: the thread's rows
// buffer): *count 0 and the empty text when it can match nothing, -1 when
// refused.
char* sql_fetch(sql_statement& s, const char* location, int* count, char* buffer, std::size_t capacity);

// The statement through FetchAMSII_CD: the comma list in the rows buffer.
char* sql_fetch_list(sql_statement& s, const char* location, int* count);

// The phonetic condition of a name's two codes (meta_word_key): "=%u"
// with c1 when c2 is 0, " IN (%u,%u)" with both otherwise, the empty text
// when c1 is 0. out must hold kSxClauseSize bytes. Returns out.
constexpr std::size_t kSxClauseSize = 32;
char* sx_clause(uint32_t c1, uint32_t c2, char (&out)[kSxClauseSize]);

// Logs the failure of the statement in the buffer: code, location, the
// statement and detail.
void sql_log(int code, const char* location, const char* detail);

// Copies text into out (size bytes), cut to fit; always NUL-terminated.
void copy_text(char* out, std::size_t size, std::string_view text);

// The calling thread's current state key (lookup_scope.h), or -1 after
// logging "no current state" with code -1 under location.
int scope_state_key(const char* location);

// A whole stored result, answered by the lookup cache when it holds the
// statement (lookup_cache.h) and stored there after a run that read it all.
class stored_rows {
 public:
  stored_rows() = default;
  stored_rows(const stored_rows&) = delete;
  stored_rows& operator=(const stored_rows&) = delete;

  // Runs the statement and stores its result. Returns 0; -1 when it was
  // refused or failed (logged); -2 when it gave no result set (logged -2).
  // With missing_ok, a missing table (MySQL error 1146) returns 0 with no
  // rows and no log line. A statement that can match nothing returns 0
  // with no rows.
  [[nodiscard]] int run(sql_statement& s, const char* location, bool missing_ok = false);

  std::size_t rows() const { return table_.rows(); }
  unsigned fields() const { return table_.fields; }
  // Moves to the next row; false at the end.
  bool next();
  bool is_null(unsigned field) const;
  std::string_view text(unsigned field) const;  // empty for NULL
  // The field read as a decimal number; if_null for NULL or empty.
  int64_t number(unsigned field, int64_t if_null) const;

  // The one-row checks: 0 for exactly one row (made current), else -3
  // logged "Expecting one row".
  [[nodiscard]] int expect_one(const char* location);
  // 0 for exactly one row (made current); no row: -3 logged "No ROWS";
  // more: -4 logged "Too Many ROWS".
  [[nodiscard]] int expect_found(const char* location);

  // Writes the remaining rows as query_rows into out. Returns the number of
  // rows, or -3 logged "Buffer Overflow" (out then empty).
  [[nodiscard]] int write_query_rows(char* out, std::size_t capacity, const char* location);

 private:
  lookup_result table_;
  std::size_t next_row_ = 0;  // the current row is next_row_ - 1
  bool on_row_ = false;
};

// A result read row by row as it streams from the server, or from the
// lookup cache when it holds the statement; a stream read to its end
// without an error is stored there (lookup_cache.h).
class row_stream {
 public:
  row_stream() = default;
  ~row_stream();  // reads and drops what is left, frees the result
  row_stream(const row_stream&) = delete;
  row_stream& operator=(const row_stream&) = delete;

  // Runs the statement buffer. Returns 0; -1 when it failed (logged with
  // the MySQL error number); -2 when it gave no result set (logged with
  // no_result_code).
  [[nodiscard]] int run(const char* location, int no_result_code = -2);
  // Moves to the next row; false at the end of the rows.
  bool next();
  unsigned fields() const { return table_.fields; }
  bool is_null(unsigned field) const;
  std::string_view text(unsigned field) const;  // empty for NULL
  // After the last row: 0, or -1 when the stream ended in an error (a lost
  // connection), logged under location.
  [[nodiscard]] int end(const char* location);

 private:
  st_mysql_res* result_ = nullptr;  // null when answered by the cache
  // The rows read so far (all of them while the stream may be cached,
  // else the current one only), or the cached rows.
  lookup_result table_;
  std::string statement_;  // the statement, while the stream may be cached
  std::size_t next_row_ = 0;
  bool on_row_ = false;
  bool at_end_ = false;
};
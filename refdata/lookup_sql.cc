/*
 * Builds SQL piece by piece in a buffer owned by the calling thread, then gets its rows from the
 * lookup cache or the server. Appends chain and record trouble in flags; finish turns the flags
 * into a verdict, which sql_count, the fetch helpers and stored_rows::run consult before anything
 * runs. row_stream::run takes no builder, so its caller must have called finish first. Both
 * readers hold rows in a lookup_result, so cached and fresh rows are read alike. Since the buffer
 * is shared, starting a second sql_statement on a thread wipes the first one's text.
 */
#include "refdata/lookup_sql.h"

#include <errmsg.h>
#include <mysql.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/log.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/lookup_scope.h"

namespace {

const char* connection_error(MYSQL* conn) { return conn != nullptr ? mysql_error(conn) : "no connection"; }

// Runs the statement buffer (a lost connection is made anew); 0 or the
// MySQL error number. Logs nothing.
unsigned run_statement(amsii_thread_context& ctx) { return amsii_query(ctx.statement, std::strlen(ctx.statement)); }

// Takes the statement from the thread's buffer, so call it before another sql_statement is
// started. The connection is looked up here, after the run, because run_statement may have
// replaced it.
void log_failure(int code, const char* location) {
  amsii_thread_context& ctx = thread_amsii_context();
  NUVLogErr(code, location, ctx.statement, connection_error(ctx.connection));
}

bool is_digits(std::string_view t) {
  // The limit is on form, not range: "9999999999" passes although it exceeds a 32-bit int. The
  // keys are copied into the SQL as text and not converted here.
  if (t.empty() || t.size() > 10) return false;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// A backslash before the sign makes no difference: "100\%" still counts as a pattern.
bool sql_is_pattern(std::string_view text) { return text.find_first_of("%_") != std::string_view::npos; }

bool sql_is_key_list(std::string_view text) {
  if (text.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view key =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!is_digits(key)) return false;
    if (comma == std::string_view::npos) return true;
    // After a trailing comma start equals the length, which substr accepts; it yields an empty key
    // that is_digits refuses, so "1," fails just as "1,,2" does.
    start = comma + 1;
  }
}

sql_statement::sql_statement() {
  amsii_thread_context& ctx = thread_amsii_context();
  buffer_ = ctx.statement;
  capacity_ = sizeof ctx.statement;
  buffer_[0] = '\0';
}

bool sql_statement::reserve_failed(std::size_t more) {
  // size_ stays below capacity_, so the subtraction cannot wrap, and >= keeps a byte for the NUL:
  // with capacity 10 and size 4, five more characters fit and six do not. The flag is sticky, or a
  // later short piece could land after a gap and form different SQL.
  if (too_long_ || more >= capacity_ - size_) {
    too_long_ = true;
    return true;
  }
  return false;
}

sql_statement& sql_statement::add(std::string_view sql) {
  if (reserve_failed(sql.size())) return *this;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!sql.empty()) std::memcpy(buffer_ + size_, sql.data(), sql.size());
  size_ += sql.size();
  buffer_[size_] = '\0';
  return *this;
}

sql_statement& sql_statement::addf(const char* format, ...) {
  if (too_long_) return *this;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer_ + size_, capacity_ - size_, format, args);
  va_end(args);
  // vsnprintf returns the length it needed, so a value at or above the remaining room means the
  // output was cut. The NUL put back at the old end removes the partial piece.
  if (n < 0 || static_cast<std::size_t>(n) >= capacity_ - size_) {
    too_long_ = true;
    buffer_[size_] = '\0';
    return *this;
  }
  size_ += static_cast<std::size_t>(n);
  return *this;
}

sql_statement& sql_statement::literal(sql_text text) {
  const std::string_view value = text.view();
  // Reserving the two quotes first guarantees at least one byte for amsii_escape, since more than
  // two are then left.
  if (reserve_failed(2)) return *this;
  buffer_[size_] = '\'';
  // Room for the escaped text, its closing quote and the NUL.
  const int n = amsii_escape(buffer_ + size_ + 1, capacity_ - size_ - 2, value);
  // A negative result is treated as text that did not fit; the NUL then overwrites the opening
  // quote.
  if (n < 0) {
    too_long_ = true;
    buffer_[size_] = '\0';
    return *this;
  }
  // Counts the opening quote and the escaped text. O'BR\IEN has 8 characters, 10 once escaped, so
  // size_ grows by 12 with both quotes.
  size_ += 1 + static_cast<std::size_t>(n);
  buffer_[size_++] = '\'';
  buffer_[size_] = '\0';
  return *this;
}

// The two layers add up: A\B% becomes A\\B% for LIKE, and literal doubles each backslash again to
// give 'A\\\\B%'.
sql_statement& sql_statement::like_literal(sql_text pattern) {
  // A backslash escapes the next character of a LIKE pattern; doubled, it
  // stands for itself. The literal's own escaping comes on top.
  std::array<char, amsii_thread_context::kStatementSize> doubled;
  size_t n = 0;
  for (const char c : pattern.view()) {
    const size_t need = c == '\\' ? 2 : 1;
    // The scratch array is as large as the statement buffer, so a pattern that overflows it could
    // not have fitted in the statement either.
    if (n + need >= doubled.size()) {
      too_long_ = true;
      return *this;
    }
    if (c == '\\') doubled[n++] = '\\';
    doubled[n++] = c;
  }
  return literal(std::string_view(doubled.data(), n));
}

sql_statement& sql_statement::like_text(sql_text text, bool any_before, bool any_after) {
  std::array<char, amsii_thread_context::kStatementSize> pattern;
  size_t n = 0;
  if (any_before) pattern[n++] = '%';
  for (const char c : text.view()) {
    // Three bytes cover an escaping backslash, the character and the closing '%', so the append
    // after the loop needs no check. For example, 5%_ with any_after becomes 5\%\_%.
    if (n + 3 >= pattern.size()) {
      too_long_ = true;
      return *this;
    }
    if (c == '\\' || c == '%' || c == '_') pattern[n++] = '\\';
    pattern[n++] = c;
  }
  if (any_after) pattern[n++] = '%';
  return literal(std::string_view(pattern.data(), n));
}

// A name with a percent sign of its own is read as a pattern, so "100% CLUB" also finds "100
// CLUB". Use begins_with or like_text where the sign must stand for itself.
sql_statement& sql_statement::name_condition(std::string_view column, sql_text name) {
  add(column);
  if (sql_is_pattern(name.view())) return add(" LIKE ").like_literal(name);
  return add(" = ").literal(name);
}

sql_statement& sql_statement::key_condition(std::string_view column, sql_text text) {
  const std::string_view keys = text.view();
  if (keys.empty()) {
    // The flag keeps the statement from running; the IN (NULL) text keeps the SQL well formed and
    // would match no row anyway.
    nothing_ = true;
    return add(column).add(" IN (NULL)");
  }
  if (!sql_is_key_list(keys)) {
    // Nothing is appended, so the text is left incomplete until finish refuses it. Keys that pass
    // the check hold only digits and commas and can go in without quotes or escaping.
    bad_keys_ = true;
    return *this;
  }
  add(column);
  if (keys.find(',') == std::string_view::npos) return add("=").add(keys);
  return add(" IN (").add(keys).add(")");
}

sql_statement& sql_statement::key_exclusion(std::string_view column, sql_text text) {
  const std::string_view keys = text.view();
  // An always-true condition keeps the caller's WHERE or AND valid. NOT IN (NULL) would not do, as
  // it is never true and would drop every row.
  if (keys.empty()) return add("1=1");
  if (!sql_is_key_list(keys)) {
    bad_keys_ = true;
    return *this;
  }
  return add(column).add(" NOT IN (").add(keys).add(")");
}

sql_statement& sql_statement::key_or_null(std::string_view column, int value) {
  add(column);
  // In SQL "= NULL" is never true, so a missing key needs IS NULL. Zero counts as a key and gives
  // "=0".
  if (value < 0) return add(" IS NULL");
  return addf("=%d", value);
}

sql_statement& sql_statement::key_numbers(std::span<const int> keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) addf(i == 0 ? "%d" : ",%d", keys[i]);
  return *this;
}

sql_statement& sql_statement::zip_area(const zip_selection& zips) {
  switch (zips.which()) {
    case zip_selection::kind::one_zip:
      return addf("WHERE apz=%d", zips.zip_key());
    case zip_selection::kind::zip_keys:
      return add("WHERE apz IN (").key_numbers(zips.zip_keys()).add(")");
    case zip_selection::kind::city_group:
      return addf("WHERE apg=%d", zips.group());
    case zip_selection::kind::none:
      break;
  }
  // Reached with no selection. Setting nothing_ means a search without ZIPs finds no rows instead
  // of scanning the whole table.
  nothing_ = true;
  return add("WHERE apz IN (NULL)");
}

sql_statement& sql_statement::zip_order_by(zip_order order, int zip_key) {
  switch (order) {
    case zip_order::none:
      return *this;
    case zip_order::nearest_first:
      // Sorts by the distance between key numbers: for zip_key 10 a row with apz 12 comes before
      // one with 7, and svc settles ties. Without a ZIP key there is nothing to measure from, so
      // control drops to the svc order.
      if (zip_key >= 0) return addf(" ORDER BY abs(apz - %d),svc", zip_key);
      break;
    case zip_order::by_service:
      break;
  }
  return add(" ORDER BY svc");
}

sql_statement& sql_statement::urbanization(const urbanization_condition& condition) {
  const std::span<const int> keys = condition.keys.keys();
  switch (condition.which) {
    case urbanization_condition::kind::none:
      return *this;
    case urbanization_condition::kind::within:
      if (keys.empty()) {
        nothing_ = true;
        return add(" AND (apu IN (NULL))");
      }
      if (keys.size() == 1) return addf(" AND (apu=%d)", keys[0]);
      return add(" AND (apu IN (").key_numbers(keys).add("))");
    case urbanization_condition::kind::outside:
      if (keys.empty()) return *this;
      // For a row whose apu is NULL the comparison is NULL, not true, so without the second test
      // rows lacking an urbanization would be lost.
      if (keys.size() == 1) return addf(" AND ((apu!=%d OR apu IS NULL))", keys[0]);
      return add(" AND ((apu NOT IN (").key_numbers(keys).add(") OR apu IS NULL))");
  }
  return *this;
}

int sql_statement::finish(const char* location) {
  // Refusal outranks an empty key list, and an overlong statement outranks bad keys in the
  // message. The log call comes before the buffer is emptied so that it can show the statement.
  // The flags are not reset, so calling finish again gives the same verdict.
  if (too_long_ || bad_keys_) {
    NUVLogErr(kAmsiiStatementFailed, location, buffer_, too_long_ ? "statement too long" : "bad key list");
    buffer_[0] = '\0';
    return kSqlRefused;
  }
  return nothing_ ? kSqlNothing : kSqlReady;
}

const char* sql_statement::text() const { return buffer_; }

int sql_count(sql_statement& s, const char* location, int* missing) {
  // Cleared up front because two of the three outcomes never reach CountAMSII.
  if (missing != nullptr) *missing = 0;
  switch (s.finish(location)) {
    case kSqlNothing:
      return 0;
    case kSqlRefused:
      return kAmsiiStatementFailed;
    default:
      return CountAMSII(location, missing);
  }
}

char* sql_fetch(sql_statement& s, const char* location, int* count, char* buffer, std::size_t capacity) {
  amsii_thread_context& ctx = thread_amsii_context();
  // Used only when nothing runs. A buffer passed by the caller must hold at least one byte, since
  // the empty text is written without looking at capacity.
  char* out = buffer != nullptr ? buffer : ctx.rows;
  switch (s.finish(location)) {
    case kSqlNothing:
      *count = 0;
      out[0] = '\0';
      return out;
    case kSqlRefused:
      *count = kAmsiiStatementFailed;
      out[0] = '\0';
      return out;
    default:
      return FetchAMSII(location, count, buffer, capacity);
  }
}

// The list is returned in the thread's shared rows buffer, so use or copy it before the next fetch
// into that buffer.
char* sql_fetch_list(sql_statement& s, const char* location, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  switch (s.finish(location)) {
    case kSqlNothing:
      *count = 0;
      ctx.rows[0] = '\0';
      return ctx.rows;
    case kSqlRefused:
      *count = kAmsiiStatementFailed;
      ctx.rows[0] = '\0';
      return ctx.rows;
    default:
      return FetchAMSII_CD(location, count);
  }
}

// The longest output, " IN (4294967295,4294967295)", takes 27 characters and a NUL, which fits
// kSxClauseSize. A zero c1 gives the empty text even when c2 is set, so the caller must handle a
// missing condition.
char* sx_clause(uint32_t c1, uint32_t c2, char (&out)[kSxClauseSize]) {
  if (c1 == 0) {
    out[0] = '\0';
  } else if (c2 == 0) {
    std::snprintf(out, sizeof out, "=%u", c1);
  } else {
    std::snprintf(out, sizeof out, " IN (%u,%u)", c1, c2);
  }
  return out;
}

void sql_log(int code, const char* location, const char* detail) {
  NUVLogErr(code, location, thread_amsii_context().statement, detail);
}

void copy_text(char* out, std::size_t size, std::string_view text) {
  if (size == 0) return;
  // Text of exactly size characters is already cut, as the NUL needs a place: with size 4, "ABC"
  // stays whole and "ABCDE" becomes "ABC". With size 0 not even the NUL is written.
  const std::size_t n = text.size() < size ? text.size() : size - 1;
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

int scope_state_key(const char* location) {
  const int key = thread_lookup_scope().state_key;
  // Keys run from 0 to 61, so 0 is a real state and callers must test for a negative result, not
  // for zero.
  if (key < 0 || key > 61) {
    NUVLogErr(kAmsiiStatementFailed, location, "no current state", nullptr);
    return -1;
  }
  return key;
}

// stored_rows

namespace {

// Appends the current row of a result to table.
void add_row(lookup_result& table, MYSQL_ROW row, const unsigned long* lengths) {
  for (unsigned f = 0; f < table.fields; ++f) {
    // The length is 0 both for an empty text and for NULL; only the null pointer tells them apart,
    // so it is passed on as a flag of its own.
    table.add_value(row[f], row[f] != nullptr ? lengths[f] : 0, row[f] == nullptr);
  }
}

// The largest result worth keeping while it is read: a shard's share.
bool too_large_to_keep(const lookup_result& table) {
  return table.text.size() > lookup_cache_share();
}

}  // namespace

int stored_rows::run(sql_statement& s, const char* location, bool missing_ok) {
  table_.clear();
  next_row_ = 0;
  on_row_ = false;
  const int ready = s.finish(location);
  if (ready == kSqlRefused) return kAmsiiStatementFailed;
  if (ready == kSqlNothing) return kAmsiiOk;
  amsii_thread_context& ctx = thread_amsii_context();
  // A missing table read as no rows is kept as such; a caller that wants
  // the failure runs the statement itself.
  if (lookup_cache_find(lookup_kind::table, ctx.statement, &table_) && (table_.missing == 0 || missing_ok)) {
    // The cached "missing table" mark must not reach the caller, who is to see a plain result
    // without rows. When missing_ok is false such a hit is skipped and the statement runs again,
    // so that its failure gets logged.
    if (table_.missing != 0) table_.clear();
    return kAmsiiOk;
  }
  table_.clear();
  const unsigned err = run_statement(ctx);
  if (err == kMysqlNoSuchTable && missing_ok) {
    table_.missing = 1;
    lookup_cache_store(lookup_kind::table, ctx.statement, table_);
    table_.clear();
    return kAmsiiOk;
  }
  if (err != 0) {
    log_failure(static_cast<int>(err), location);
    return kAmsiiStatementFailed;
  }
  // Fetches the whole result to the client, which leaves the connection free for another statement
  // while the rows are being read.
  MYSQL_RES* result = mysql_store_result(ctx.connection);
  if (result == nullptr) {
    log_failure(kAmsiiNoResult, location);
    return kAmsiiNoResult;
  }
  table_.fields = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) add_row(table_, row, mysql_fetch_lengths(result));
  mysql_free_result(result);
  lookup_cache_store(lookup_kind::table, ctx.statement, table_);
  return kAmsiiOk;
}

bool stored_rows::next() {
  // next_row_ is one past the current row. At the end it stays put and on_row_ turns false, so
  // later field reads give NULL instead of repeating the last row.
  on_row_ = next_row_ < table_.rows();
  if (on_row_) ++next_row_;
  return on_row_;
}

bool stored_rows::is_null(unsigned field) const {
  // The on_row_ test must come first: before the first next() next_row_ is 0 and next_row_ - 1
  // would wrap. A field number out of range also reads as NULL.
  return !on_row_ || field >= table_.fields || table_.is_null(next_row_ - 1, field);
}

std::string_view stored_rows::text(unsigned field) const {
  if (is_null(field)) return {};
  return table_.value(next_row_ - 1, field);
}

int64_t stored_rows::number(unsigned field, int64_t if_null) const {
  const std::string_view value = text(field);
  if (is_null(field) || value.empty()) return if_null;
  // Reads leading digits only: "12AB" gives 12, and text without a number gives 0, not if_null.
  return std::strtoll(value.data(), nullptr, 10);  // the value ends with a NUL
}

int stored_rows::expect_one(const char* location) {
  // Tests the size of the whole result, not what is left, so call this before any next().
  if (rows() != 1) {
    sql_log(kAmsiiBadShape, location, "Expecting one row");
    return kAmsiiBadShape;
  }
  next();
  return kAmsiiOk;
}

int stored_rows::expect_found(const char* location) {
  if (rows() == 0) {
    sql_log(kAmsiiBadShape, location, "No ROWS");
    return kAmsiiBadShape;
  }
  if (rows() > 1) {
    sql_log(kAmsiiTooManyRows, location, "Too Many ROWS");
    return kAmsiiTooManyRows;
  }
  next();
  return kAmsiiOk;
}

int stored_rows::write_query_rows(char* out, std::size_t capacity, const char* location) {
  std::size_t used = 0;
  int count = 0;
  out[0] = '\0';
  // Starts after the current row, so rows already passed by next() are not written.
  while (next()) {
    for (unsigned f = 0; f < fields(); ++f) {
      const std::string_view value = text(f);
      const std::string_view end = f + 1 == fields() ? std::string_view("\r\n") : std::string_view("\t");
      // Counts the value, its separator and the final NUL. A row of "4" and "C" takes 5 bytes with
      // its tab and line end, so a capacity of 6 just holds it.
      if (used + value.size() + end.size() + 1 > capacity) {
        sql_log(kAmsiiBadShape, location, "Buffer Overflow");
        out[0] = '\0';
        return kAmsiiBadShape;
      }
      if (!value.empty()) std::memcpy(out + used, value.data(), value.size());
      used += value.size();
      std::memcpy(out + used, end.data(), end.size());
      used += end.size();
    }
    ++count;
  }
  out[used] = '\0';
  return count;
}

// row_stream

row_stream::~row_stream() {
  if (result_ == nullptr) return;
  // Unread rows of a streamed result stay on the connection, which accepts no other statement
  // until they have been read off.
  while (mysql_fetch_row(result_) != nullptr) {
  }
  mysql_free_result(result_);
}

// Use one object per run: result_ is released only by the destructor, and while it is set next()
// reads from the server and not from cached rows.
int row_stream::run(const char* location, int no_result_code) {
  amsii_thread_context& ctx = thread_amsii_context();
  table_.clear();
  next_row_ = 0;
  on_row_ = false;
  at_end_ = false;
  statement_.clear();
  // A cached "missing table" entry is not accepted here; the statement goes to the server so that
  // the error is reported.
  if (lookup_cache_find(lookup_kind::table, ctx.statement, &table_) && table_.missing == 0) return kAmsiiOk;
  table_.clear();
  const unsigned err = run_statement(ctx);
  if (err != 0) {
    log_failure(static_cast<int>(err), location);
    return kAmsiiStatementFailed;
  }
  result_ = mysql_use_result(ctx.connection);
  if (result_ == nullptr) {
    // no_result_code changes only the logged code; the return value is the same for all callers.
    log_failure(no_result_code, location);
    return kAmsiiNoResult;
  }
  table_.fields = mysql_num_fields(result_);
  // A copy is needed because the thread's buffer may be rewritten while rows stream. A non-empty
  // statement_ also marks that the rows are being collected for the cache.
  if (lookup_cache_takes(ctx.statement)) statement_ = ctx.statement;
  return kAmsiiOk;
}

bool row_stream::next() {
  if (result_ == nullptr) {  // the cached rows
    on_row_ = next_row_ < table_.rows();
    if (on_row_) ++next_row_;
    return on_row_;
  }
  MYSQL_ROW row = mysql_fetch_row(result_);
  on_row_ = row != nullptr;
  if (!on_row_) {
    // A null row means either the end or a lost connection, so at_end_ alone does not prove
    // success; end() checks the error number too.
    at_end_ = true;
    return false;
  }
  // Tested before the new row is added, so the table can exceed the share by one row. Once
  // cleared, statement_ stays empty for the rest of the run and collecting does not resume.
  if (!statement_.empty() && too_large_to_keep(table_)) statement_.clear();
  if (statement_.empty()) {  // not kept: the current row alone
    const unsigned fields = table_.fields;
    table_.clear();
    table_.fields = fields;
  }
  add_row(table_, row, mysql_fetch_lengths(result_));
  // The newest row is the last in the table whether all rows or just one are kept, so next_row_ -
  // 1 is right in both cases.
  next_row_ = table_.rows();
  return true;
}

bool row_stream::is_null(unsigned field) const {
  return !on_row_ || field >= table_.fields || table_.is_null(next_row_ - 1, field);
}

// Take the view as valid only until the following next(), which clears or extends table_.
std::string_view row_stream::text(unsigned field) const {
  if (is_null(field)) return {};
  return table_.value(next_row_ - 1, field);
}

int row_stream::end(const char* location) {
  if (result_ == nullptr) return kAmsiiOk;
  amsii_thread_context& ctx = thread_amsii_context();
  // Reports on the latest call made on the connection, so call end() right after the last next()
  // and before another statement.
  const unsigned err = ctx.connection != nullptr ? mysql_errno(ctx.connection) : 0;
  if (err != 0) {
    log_failure(static_cast<int>(err), location);
    return kAmsiiStatementFailed;
  }
  // Read to the end without an error: the whole result may serve again.
  if (at_end_ && !statement_.empty()) lookup_cache_store(lookup_kind::table, statement_, table_);
  // Keeps a second end() from storing the result again.
  statement_.clear();
  return kAmsiiOk;
}

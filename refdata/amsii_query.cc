#include "refdata/amsii_query.h"

#include <errmsg.h>
#include <mysql.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/log.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/lookup_cache.h"

namespace {

const char* statement_error(MYSQL* conn) { return conn != nullptr ? mysql_error(conn) : "no connection"; }

// Runs the statement buffer (a lost connection is made anew). Returns 0, or
// the MySQL error number (2006, "server has gone away", when the thread has
// no connection). Logs nothing.
unsigned run_statement_buffer(amsii_thread_context& ctx) { return amsii_query(ctx.statement, std::strlen(ctx.statement)); }

void log_statement_failure(int code, const char* location, amsii_thread_context& ctx) {
  NUVLogErr(code, location, ctx.statement, statement_error(ctx.connection));
}

// Reads and drops the remaining rows of a streamed result.
void drain(MYSQL_RES* result) {
  while (mysql_fetch_row(result) != nullptr) {
  }
}

// The calling thread's result of its last cache hit or store.
lookup_result& thread_cached_result() {
  thread_local lookup_result result;
  return result;
}

// Stores a count, or the text of a fetch that ran to the end.
void cache_result(lookup_kind kind, const char* statement, int count, int missing, const char* text) {
  if (!lookup_cache_takes(statement)) return;
  lookup_result& r = thread_cached_result();
  r.clear();
  r.count = count;
  r.missing = missing;
  if (text != nullptr) r.text.assign(text);
  lookup_cache_store(kind, statement, r);
}

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool word_at(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
  }
  const bool starts = pos == 0 || !is_word_char(text[pos - 1]);
  const bool ends = pos + word.size() == text.size() || !is_word_char(text[pos + word.size()]);
  return starts && ends;
}

// The statement with its quoted literals blanked out, so that a name such
// as 'IN ()' is never read as SQL.
std::string outside_literals(std::string_view statement) {
  std::string out(statement);
  char quote = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (quote != 0) {
      out[i] = ' ';
      if (c == '\\' && i + 1 < out.size()) {
        out[++i] = ' ';
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      out[i] = ' ';
    }
  }
  return out;
}

// True when the statement's condition can match no row because it requires
// membership in an empty list: an "IN ()" that is not "NOT IN ()", in a
// statement without OR (where another branch could still match).
bool matches_nothing(std::string_view statement) {
  const std::string sql = outside_literals(statement);
  bool empty_in = false;
  std::string_view prev_word;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (word_at(sql, i, "OR")) return false;
    if (!is_word_char(sql[i]) || (i > 0 && is_word_char(sql[i - 1]))) continue;
    size_t end = i;
    while (end < sql.size() && is_word_char(sql[end])) ++end;
    const std::string_view word(sql.data() + i, end - i);
    if (word_at(sql, i, "IN")) {
      size_t j = end;
      while (j < sql.size() && sql[j] == ' ') ++j;
      if (j < sql.size() && sql[j] == '(') {
        ++j;
        while (j < sql.size() && sql[j] == ' ') ++j;
        if (j < sql.size() && sql[j] == ')' && !word_at(prev_word, 0, "NOT")) empty_in = true;
      }
    }
    prev_word = word;
  }
  return empty_in;
}

}  // namespace

const char* amsii_rc_name(int rc) {
  switch (rc) {
    case kAmsiiOk:
      return "ok";
    case kAmsiiStatementFailed:
      return "statement failed";
    case kAmsiiNoResult:
      return "no result set";
    case kAmsiiBadShape:
      return "unexpected result shape";
    case kAmsiiTooManyRows:
      return "too many rows";
    default:
      return "unknown";
  }
}

int amsii_statement(const char* format, ...) {
  amsii_thread_context& ctx = thread_amsii_context();
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(ctx.statement, sizeof ctx.statement, format, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) >= sizeof ctx.statement) {
    // Log the start of the statement that did not fit, then refuse it.
    NUVLogErr(kAmsiiStatementFailed, "amsii_statement()", ctx.statement, "statement too long");
    ctx.statement[0] = '\0';
    return -1;
  }
  return n;
}

int amsii_escape(char* out, std::size_t cap, std::string_view text) {
  if (cap == 0) return -1;
  out[0] = '\0';
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 32) kept += c;
  }
  // Each character escapes to at most two.
  if (kept.size() * 2 + 1 > cap) {
    size_t need = 1;
    for (const char c : kept) need += (c == '\'' || c == '"' || c == '\\') ? 2 : 1;
    if (need > cap) return -1;
  }
  amsii_thread_context& ctx = thread_amsii_context();
  if (ctx.connection != nullptr && kept.size() * 2 + 1 <= cap) {
    return static_cast<int>(mysql_real_escape_string(ctx.connection, out, kept.data(), kept.size()));
  }
  size_t n = 0;
  for (const char c : kept) {
    if (c == '\'' || c == '"' || c == '\\') out[n++] = '\\';
    out[n++] = c;
  }
  out[n] = '\0';
  return static_cast<int>(n);
}

int CountAMSII(const char* location, int* missing) {
  amsii_thread_context& ctx = thread_amsii_context();
  if (lookup_result& hit = thread_cached_result(); lookup_cache_find(lookup_kind::count, ctx.statement, &hit)) {
    ctx.missing_table = hit.missing;
    if (missing != nullptr) *missing = hit.missing;
    return hit.count;
  }
  const unsigned err = run_statement_buffer(ctx);
  if (err == kMysqlNoSuchTable) {
    ctx.missing_table = 1;
    if (missing != nullptr) *missing = 1;
    // Kept: the tables of the open data do not change until they are closed.
    cache_result(lookup_kind::count, ctx.statement, 0, 1, nullptr);
    return 0;
  }
  if (err != 0) {
    log_statement_failure(static_cast<int>(err), location, ctx);
    return kAmsiiStatementFailed;
  }
  ctx.missing_table = 0;
  if (missing != nullptr) *missing = 0;
  MYSQL_RES* result = mysql_store_result(ctx.connection);
  if (result == nullptr) {
    log_statement_failure(kAmsiiNoResult, location, ctx);
    return kAmsiiNoResult;
  }
  int rc;
  if (mysql_num_rows(result) == 1 && mysql_num_fields(result) == 1) {
    MYSQL_ROW row = mysql_fetch_row(result);
    rc = (row != nullptr && row[0] != nullptr) ? std::atoi(row[0]) : 0;
  } else if (std::strncmp(ctx.statement, "LOAD", 4) == 0) {
    rc = 0;
  } else {
    NUVLogErr(kAmsiiBadShape, location, ctx.statement, "Not count(*) result");
    rc = kAmsiiBadShape;
  }
  mysql_free_result(result);
  if (rc >= 0) cache_result(lookup_kind::count, ctx.statement, rc, 0, nullptr);
  return rc;
}

namespace {

// Streams the result of the statement buffer into out, writing each value
// followed by its separator: `field_end` inside a row, `row_end` after the
// last field of a row. Returns the row count or a negative code (logged).
int stream_rows(amsii_thread_context& ctx, const char* location, char* out, size_t cap,
                std::string_view field_end, std::string_view row_end, int no_result_code) {
  out[0] = '\0';
  const unsigned err = run_statement_buffer(ctx);
  if (err != 0) {
    log_statement_failure(static_cast<int>(err), location, ctx);
    return kAmsiiStatementFailed;
  }
  MYSQL_RES* result = mysql_use_result(ctx.connection);
  if (result == nullptr) {
    log_statement_failure(no_result_code, location, ctx);
    return kAmsiiNoResult;
  }
  const unsigned fields = mysql_num_fields(result);
  size_t used = 0;
  int count = 0;
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    for (unsigned f = 0; f < fields; ++f) {
      const size_t len = row[f] != nullptr ? lengths[f] : 0;
      const std::string_view end = (f + 1 == fields) ? row_end : field_end;
      if (used + len + end.size() + 1 > cap) {
        NUVLogErr(kAmsiiBadShape, location, ctx.statement, "Buffer Overflow");
        drain(result);
        mysql_free_result(result);
        out[0] = '\0';
        return kAmsiiBadShape;
      }
      if (len > 0) std::memcpy(out + used, row[f], len);
      used += len;
      std::memcpy(out + used, end.data(), end.size());
      used += end.size();
    }
    ++count;
  }
  // A row stream that ends in an error (a connection lost mid-way) is a
  // failed statement, not a short result.
  const unsigned fetch_err = mysql_errno(ctx.connection);
  mysql_free_result(result);
  if (fetch_err != 0) {
    log_statement_failure(static_cast<int>(fetch_err), location, ctx);
    out[0] = '\0';
    return kAmsiiStatementFailed;
  }
  out[used] = '\0';
  return count;
}

}  // namespace

char* FetchAMSII(const char* location, int* count, char* buffer, std::size_t capacity) {
  amsii_thread_context& ctx = thread_amsii_context();
  if (buffer == nullptr) {
    buffer = ctx.rows;
    capacity = sizeof ctx.rows;
  }
  *count = 0;
  if (capacity == 0) return buffer;
  // A cached text that does not fit this buffer runs again, to fail as before.
  if (lookup_result& hit = thread_cached_result();
      lookup_cache_find(lookup_kind::rows, ctx.statement, &hit) && hit.text.size() < capacity) {
    std::memcpy(buffer, hit.text.c_str(), hit.text.size() + 1);
    *count = hit.count;
    return buffer;
  }
  *count = stream_rows(ctx, location, buffer, capacity, "\t", "\r\n", kAmsiiNoResult);
  if (*count >= 0) cache_result(lookup_kind::rows, ctx.statement, *count, 0, buffer);
  return buffer;
}

char* FetchAMSII_CD(const char* location, int* count) {
  amsii_thread_context& ctx = thread_amsii_context();
  *count = 0;
  ctx.rows[0] = '\0';
  if (matches_nothing(ctx.statement)) return ctx.rows;
  if (lookup_result& hit = thread_cached_result(); lookup_cache_find(lookup_kind::list, ctx.statement, &hit)) {
    std::memcpy(ctx.rows, hit.text.c_str(), hit.text.size() + 1);  // made in a buffer of the same size
    *count = hit.count;
    return ctx.rows;
  }
  *count = stream_rows(ctx, location, ctx.rows, sizeof ctx.rows, ",", ",", kAmsiiBadShape);
  // Every value was followed by a comma; the last one is not.
  const size_t len = std::strlen(ctx.rows);
  if (*count > 0 && len > 0) ctx.rows[len - 1] = '\0';
  if (*count >= 0) cache_result(lookup_kind::list, ctx.statement, *count, 0, ctx.rows);
  return ctx.rows;
}

int ExecAMSII(const char* statement_in) {
  const char* statement = statement_in != nullptr ? statement_in : "";
  amsii_thread_context& ctx = thread_amsii_context();
  if (ctx.connection == nullptr) {
    NUVLogErr(CR_SERVER_GONE_ERROR, "fx()", statement, statement_error(nullptr));
    return CR_SERVER_GONE_ERROR;
  }
  if (mysql_real_query(ctx.connection, statement, std::strlen(statement)) != 0) {
    const int err = static_cast<int>(mysql_errno(ctx.connection));
    NUVLogErr(err, "fx()", statement, mysql_error(ctx.connection));
    return err;
  }
  // A statement that yields rows after all leaves none behind.
  if (MYSQL_RES* result = mysql_store_result(ctx.connection)) mysql_free_result(result);
  return 0;
}

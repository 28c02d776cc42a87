/*
 * Keeps a pair of MySQL connections in one process-wide state and turns query rows into text.
 * connect_project opens the pair; the Execute and Fetch functions then pick one of the two and
 * hand it to the shared execute_on or fetch_rows. A fetch builds its text in the connection's own
 * result string and returns a pointer into it, which the next fetch there or a close makes stale.
 * Failures end as a return code, mostly with a log line, and statements or queries without a
 * handle report a server-gone error.
 */
#include "lists/project_db.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <charconv>
#include <cstdio>
#include <mutex>

#include "common/log.h"

namespace {

constexpr const char* kSessionSettings = "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'";

struct project_connection {
  MYSQL* handle = nullptr;
  std::string result;  // the text of the last fetch
};

// The four strings outlive close_project, which resets only the handles, the result texts and the
// flag.
struct project_state {
  project_connection main, second;
  bool connected = false;
  std::string spec, user, password, database;
};

project_state& state() {
  static project_state s;
  return s;
}

// mysql_library_init is not thread-safe and must come before the first mysql_init, hence the
// once_flag. mysql_thread_init stays outside it because it registers the calling thread, not the
// process.
void init_client_library() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
  mysql_thread_init();
}

// Resets the handle, so closing twice does nothing; connect_project depends on that, as it closes
// first even when nothing is open.
void close_connection(project_connection& c) {
  if (c.handle != nullptr) mysql_close(c.handle);
  c.handle = nullptr;
  c.result.clear();
}

// Opens one connection with the session settings of every project
// connection. On failure returns nullptr with the MySQL text in error.
MYSQL* open_connection(const server_spec& where, const char* user, const char* password, std::string& error) {
  MYSQL* conn = mysql_init(nullptr);
  if (conn == nullptr) {
    error = "mysql_init() failed";
    return nullptr;
  }
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  const my_bool reconnect = 1;
  // Without this option the client library on Unix takes the host "localhost" as the local socket
  // and ignores the port.
  mysql_options(conn, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(conn, MYSQL_SET_CHARSET_NAME, "latin1");
  mysql_options(conn, MYSQL_INIT_COMMAND, kSessionSettings);
  mysql_options(conn, MYSQL_OPT_RECONNECT, &reconnect);
  // No CLIENT_MULTI_STATEMENTS: "A; B" is one statement, and a syntax error.
  if (mysql_real_connect(conn, where.host.c_str(), user, password, nullptr, static_cast<unsigned>(where.port), nullptr,
                         0) == nullptr) {
    // The text lives in the handle, so it is copied out before mysql_close frees it.
    error = mysql_error(conn);
    mysql_close(conn);
    return nullptr;
  }
  return conn;
}

int execute_on(project_connection& c, const char* statement, bool quiet) {
  // This start value is what a missing handle returns.
  int rc = CR_SERVER_GONE_ERROR;
  if (c.handle != nullptr) {
    rc = mysql_query(c.handle, statement) == 0 ? 0 : static_cast<int>(mysql_errno(c.handle));
    // A statement that returns rows (a caller's SELECT) leaves them behind.
    if (rc == 0) {
      // Unread rows would make the next statement on this connection fail as out of sync. A
      // statement without rows gives nullptr here and has nothing to free.
      if (MYSQL_RES* r = mysql_store_result(c.handle)) mysql_free_result(r);
    }
  }
  if (rc != 0 && !quiet) {
    NUVLogErr(rc, "ExecuteProject()", statement, c.handle != nullptr ? mysql_error(c.handle) : "not connected");
  }
  return rc;
}

enum class row_form { tab_crlf, comma_joined };

// Runs query on c and turns its rows into c.result. Returns the rows or a
// fetch_failure; err receives the MySQL error number of a failed query.
long fetch_rows(project_connection& c, const char* location, const char* query, row_form form, bool quiet_missing,
                unsigned* err) {
  // Cleared before anything can fail, so a failed fetch returns empty text and not the previous
  // answer.
  c.result.clear();
  *err = 0;
  if (c.handle == nullptr) {
    *err = CR_SERVER_GONE_ERROR;
    return kFetchQueryFailed;
  }
  if (mysql_query(c.handle, query) != 0) {
    *err = mysql_errno(c.handle);
    if (quiet_missing && *err == ER_NO_SUCH_TABLE) return kFetchOverflowOrMissing;
    return kFetchQueryFailed;
  }
  // Rows are streamed rather than stored by the client, so an oversized answer is never held whole
  // in memory. The price is that all rows must be read before the connection takes another query.
  MYSQL_RES* res = mysql_use_result(c.handle);
  if (res == nullptr) {
    NUVLogErr(-2, location, query, "no result set");
    return kFetchNoResult;
  }
  const unsigned columns = mysql_num_fields(res);
  long rows = 0;
  bool overflow = false;
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    if (overflow) continue;  // the rest of the rows are read and dropped
    const unsigned long* lengths = mysql_fetch_lengths(res);
    for (unsigned i = 0; i < columns; ++i) {
      // Appending by length keeps NUL bytes inside a field. A NULL field adds no text but still
      // gets its separator: 1, NULL, 'a' becomes "1\t\ta" or, comma joined, "1,,a,".
      if (row[i] != nullptr) c.result.append(row[i], lengths[i]);
      c.result += form == row_form::tab_crlf ? (i + 1 < columns ? "\t" : "") : ",";
    }
    if (form == row_form::tab_crlf) c.result += "\r\n";
    // Checked after the row end is added, leaving room for the NUL: 65,535 bytes pass and 65,536
    // overflow.
    if (c.result.size() >= static_cast<size_t>(kProjectResultSize)) {
      char text[80];
      std::snprintf(text, sizeof text, "Buffer Overflow rows(%ld cols(%u)", rows, columns);
      NUVLogErr(-3, location, query, text);
      overflow = true;
      c.result.clear();
      continue;
    }
    ++rows;
  }
  mysql_free_result(res);
  if (overflow) return kFetchOverflowOrMissing;
  // One row with a single NULL is "," here and becomes empty text with rows 1. No rows at all
  // leave the text empty, where pop_back would be undefined.
  if (form == row_form::comma_joined && !c.result.empty()) c.result.pop_back();
  return rows;
}

void log_fetch_failure(project_connection& c, const char* location, const char* query, unsigned err) {
  NUVLogErr(static_cast<int>(err), location, query, c.handle != nullptr ? mysql_error(c.handle) : "not connected");
}

// The main connection's fetch with its one ping recovery.
const char* fetch_main(const char* location, const char* query, long* rows, row_form form, bool quiet_missing) {
  project_connection& c = state().main;
  unsigned err = 0;
  *rows = fetch_rows(c, location, query, form, quiet_missing, &err);
  if (*rows == kFetchQueryFailed) {
    // The ping reopens the connection through the reconnect option, so it makes sense only for a
    // lost server. A missing handle reports the same error number and is therefore tested too. Any
    // other failed query, a syntax error for instance, takes the else branch without a retry; a
    // quiet missing table has its own code and never gets here.
    if (err == CR_SERVER_GONE_ERROR && c.handle != nullptr && mysql_ping(c.handle) == 0) {
      NUVLog("YIPEEE PING_RECOVERY WORKS", "NOW DO IT EVERYWHERE WHERE mysql_errno() exists", nullptr);
      *rows = fetch_rows(c, location, query, form, quiet_missing, &err);
    } else {
      NUVLog("ARGHH PING_RECOVERY FAILED", location, nullptr);
    }
    if (*rows == kFetchQueryFailed) log_fetch_failure(c, location, query, err);
  }
  return c.result.c_str();
}

}  // namespace

server_spec parse_server_spec(std::string_view spec) {
  server_spec out;
  const size_t colon = spec.find(':');
  // Without a colon, find gives npos and substr takes the whole spec as the host.
  out.host = std::string(spec.substr(0, colon));
  if (colon != std::string_view::npos) {
    const std::string_view port = spec.substr(colon + 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first non-digit: "33x" yields 33 but leaves end at the x, so the
    // default port stays.
    if (ec == std::errc() && end == port.data() + port.size() && value > 0 && value <= 65535) out.port = value;
  }
  return out;
}

bool valid_database_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char ch : name) {
    // Explicit ranges do not depend on the locale, as isalnum would.
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (!ok) return false;
  }
  return true;
}

int connect_project(const char* spec, const char* user, const char* password, const char* database) {
  project_state& s = state();
  init_client_library();
  close_project();
  const std::string db = database != nullptr ? database : "";
  const server_spec where = parse_server_spec(spec != nullptr ? spec : "");
  std::string error;
  s.main.handle = open_connection(where, user, password, error);
  if (s.main.handle == nullptr) {
    NUVLogErr(-3, db.c_str(), "connect_project()", error.c_str());
    return -1;
  }
  s.second.handle = open_connection(where, user, password, error);
  if (s.second.handle == nullptr) {
    NUVLogErr(-3, db.c_str(), "connect_project()", error.c_str());
    // Closes the main connection again, so a failed second one does not leave half a pair open.
    close_project();
    return -2;
  }
  s.spec = spec != nullptr ? spec : "";
  s.user = user != nullptr ? user : "";
  s.password = password != nullptr ? password : "";
  s.connected = true;
  // With no name or "prj" neither connection has a default database, so statements must name
  // theirs.
  if (!db.empty() && db != "prj") {
    // Selected through the client library rather than "use": the client
    // then selects it again on reconnection.
    if (!valid_database_name(db)) {
      NUVLogErr(-3, db.c_str(), "connect_project()", "not a database name");
      return -3;
    }
    for (project_connection* c : {&s.main, &s.second}) {
      if (mysql_select_db(c->handle, db.c_str()) != 0) {
        NUVLogErr(static_cast<int>(mysql_errno(c->handle)), "connect_project()", db.c_str(), mysql_error(c->handle));
        return -3;
      }
    }
  }
  s.database = db;
  return 0;
}

void close_project() {
  project_state& s = state();
  close_connection(s.main);
  close_connection(s.second);
  s.connected = false;
}

bool project_connected() { return state().connected; }
const std::string& project_spec() { return state().spec; }
const std::string& project_database() { return state().database; }

int ExecuteProject(const char* statement, bool quiet) { return execute_on(state().main, statement, quiet); }
int ExecuteProject2(const char* statement, bool quiet) { return execute_on(state().second, statement, quiet); }

const char* FetchProject(const char* location, const char* query, long* rows, bool quiet_missing) {
  return fetch_main(location, query, rows, row_form::tab_crlf, quiet_missing);
}

const char* FetchProject_CD(const char* location, const char* query, long* rows, bool quiet_missing) {
  return fetch_main(location, query, rows, row_form::comma_joined, quiet_missing);
}

// Uses the second connection's own result string, so a text from FetchProject stays valid across
// this call.
const char* FetchProject2(const char* location, const char* query, long* rows) {
  project_connection& c = state().second;
  unsigned err = 0;
  *rows = fetch_rows(c, location, query, row_form::tab_crlf, false, &err);
  if (*rows == kFetchQueryFailed) log_fetch_failure(c, location, query, err);
  return c.result.c_str();
}

MYSQL* project_main_connection() { return state().main.handle; }
MYSQL* project_second_connection() { return state().second.handle; }

const char* project_error() {
  MYSQL* m = state().main.handle;
  return m != nullptr ? mysql_error(m) : "not connected";
}

void append_escaped(std::string& out, std::string_view value) {
  const size_t start = out.size();
  // In the worst case each byte becomes two, plus the NUL that the client library writes.
  // "O'Brien" has 7 bytes, so 15 are added; the call returns 8 and the last resize cuts the rest,
  // NUL included.
  out.resize(start + value.size() * 2 + 1);
  MYSQL* m = state().main.handle;
  const unsigned long n = m != nullptr ? mysql_real_escape_string(m, out.data() + start, value.data(), value.size())
                                       : mysql_escape_string(out.data() + start, value.data(), value.size());
  out.resize(start + n);
}

std::string quote_identifier(std::string_view name) {
  std::string out = "`";
  for (const char ch : name) {
    out += ch;
    // A doubled backtick stands for one inside a quoted name: a`b gives `a``b`.
    if (ch == '`') out += '`';
  }
  out += '`';
  return out;
}

long fetch_number(const char* location, const char* query, bool quiet_missing, long* value) {
  long rows = 0;
  const char* text = FetchProject_CD(location, query, &rows, quiet_missing);
  // Passes on the fetch_failure codes as well as 0 or several rows, leaving *value untouched.
  if (rows != 1) return rows;
  const std::string_view t(text);
  long v = 0;
  if (t.empty()) {  // NULL: max() of an empty table
    *value = 0;
    return 1;
  }
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be a number. Two columns such as "1,2" stop at the comma and count as no
  // answer.
  if (ec != std::errc() || end != t.data() + t.size()) return 0;
  *value = v;
  return 1;
}

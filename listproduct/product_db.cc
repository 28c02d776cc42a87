/*
 * Holds the process's one MySQL handle and runs SQL through it. connect_project builds the handle
 * and close_product_db tears it down, also after a failed connect. A statement goes through
 * run_once and then retry_query, and its result set is read from the same handle, so each result
 * must be freed before the next statement is sent. g_conn is already set while the session is
 * being prepared, but g_connected turns true only after the product database is selected, and
 * product_connection gives out the handle only from then on.
 */
#include "listproduct/product_db.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/log.h"
#include "listproduct/product_load_rule.h"
#include "listproduct/product_schema.h"

namespace {

constexpr const char* kDefaultDatabase = "orvalis";
// Strict in every table engine (the product tables are MyISAM), so a value
// that does not fit fails the statement instead of being cut.
constexpr const char* kSessionMode = "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'";

// Rows "changed" count the rows a statement matched, so an update that
// writes a row's own values again still counts as the one row it found.
constexpr unsigned long kClientFlags = CLIENT_FOUND_ROWS;

// Non-null from mysql_init onward, so query_number and execute_project already work inside
// connect_project while g_connected is still false.
MYSQL* g_conn = nullptr;
bool g_connected = false;
std::string g_database;
std::string g_rows;  // fetch_rows' text

// Takes 1 to 64 characters, MySQL's limit for a database name, with no digit in front: "lists_7"
// passes and "7lists" does not. The casts matter because isalpha and isalnum are undefined for
// negative char values.
bool valid_database_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// One attempt without logging. A null handle reports 2006, as if the server had gone, so callers
// need no separate check. After success, a statement that yields rows leaves its result set
// waiting on the handle.
int run_once(const std::string& statement) {
  if (g_conn == nullptr) return static_cast<int>(kMysqlServerGone);
  if (mysql_real_query(g_conn, statement.data(), statement.size()) == 0) return 0;
  return static_cast<int>(mysql_errno(g_conn));
}

// The common exit of connect_project's failures: it logs, fills *text and closes the half-made
// handle, so no failed connect leaves g_conn set.
int fail_connect(int code, const std::string& message, std::string* text) {
  NUVLogErr(code, "connect_project()", message.c_str(), nullptr);
  *text = message;
  close_product_db();
  return code;
}

}  // namespace

std::string product_database_name() {
  const char* value = std::getenv("NUV_ORVX_DATABASE");
  if (value == nullptr || !valid_database_name(value)) return kDefaultDatabase;
  return value;
}

// For "dbhost:3306" the colon is at 6, giving host "dbhost" and digits "3306". Without a colon,
// npos makes substr take the whole text. Both outputs are written before the port is checked, so
// they hold the host and the default port even when the result is false.
bool split_project_host(std::string_view host_port, std::string* host, unsigned* port) {
  const size_t colon = host_port.find(':');
  *host = std::string(host_port.substr(0, colon));
  *port = kProjectDefaultPort;
  if (colon == std::string_view::npos) return true;
  const std::string_view digits = host_port.substr(colon + 1);
  if (digits.empty()) return true;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character that is no digit, so "33x" parses as 33 and is refused
  // by the end check. A number too large for unsigned is reported in ec, and 70000 fails the range
  // check.
  if (ec != std::errc() || end != digits.data() + digits.size() || value > 65535) return false;
  if (value != 0) *port = value;
  return true;
}

int connect_project(const char* host_port, const char* user, const char* password, std::string* text) {
  close_product_db();
  g_database = product_database_name();
  std::string host;
  unsigned port = 0;
  if (!split_project_host(host_port != nullptr ? host_port : "", &host, &port)) {
    return fail_connect(kConnectFailed, "bad port in host text", text);
  }
  g_conn = mysql_init(nullptr);
  if (g_conn == nullptr) return fail_connect(kConnectOptions, "mysql_init()", text);
  const my_bool reconnect = 1;
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  if (mysql_options(g_conn, MYSQL_OPT_RECONNECT, &reconnect) != 0) {
    return fail_connect(kConnectOptions, "mysql_options(MYSQL_OPT_RECONNECT)", text);
  }
  mysql_options(g_conn, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(g_conn, MYSQL_SET_CHARSET_NAME, "latin1");
  // The client runs the init command again on every automatic reconnect, so
  // a repaired connection keeps strict mode (the character set and the
  // database chosen by mysql_select_db are restored by the client itself).
  mysql_options(g_conn, MYSQL_INIT_COMMAND, kSessionMode);
  allow_local_infile(g_conn, product_load_rule());
  // Connects without naming a database, because a server that lacks the product database must
  // still be reached to have it created below. The options above have to be set before this call
  // to count for the session.
  if (mysql_real_connect(g_conn, host.c_str(), user != nullptr ? user : "", password != nullptr ? password : "",
                         nullptr, port, nullptr, kClientFlags) == nullptr) {
    // Copied because mysql_error's text belongs to the handle, which fail_connect closes.
    const std::string error = mysql_error(g_conn);
    NUVLogErr(kConnectFailed, "connect_project()", "mysql_real_connect()", error.c_str());
    return fail_connect(kConnectFailed, error, text);
  }
  // A failed select is taken as a missing database. Before anything is created, the count on
  // prj.prj must succeed, which shows that this is a project server.
  if (mysql_select_db(g_conn, g_database.c_str()) != 0) {
    int64_t projects = 0;
    if (query_number("connect_project()", "SELECT COUNT(*) FROM prj.prj", &projects) != kNumberOk) {
      return fail_connect(kConnectNotProject, "incorrect database type", text);
    }
    for (const std::string& statement : product_schema_statements(g_database)) {
      if (execute_project(statement) != 0) {
        return fail_connect(kConnectInitFailed, "failed to initialize orvalis extension", text);
      }
    }
    if (mysql_select_db(g_conn, g_database.c_str()) != 0) {
      return fail_connect(kConnectUseFailed, "unable to USE orvalis", text);
    }
  }
  g_connected = true;
  *text = "OK";
  return kConnectOk;
}

bool product_connected() { return g_connected; }

// Hides a handle that is still being set up.
MYSQL* product_connection() { return g_connected ? g_conn : nullptr; }

void close_product_db() {
  if (g_conn != nullptr) mysql_close(g_conn);
  g_conn = nullptr;
  g_connected = false;
}

// Must directly follow the attempt it judges, since mysql_errno tells only of the handle's latest
// call. Error 1146, for example, is returned at once; 2006 leads to a ping and, if that succeeds,
// to one more run whose result is final. A connection lost in mid-statement (2013) is not retried,
// as the server may already have carried the statement out.
int retry_query(int first, const std::string& statement) {
  if (first == 0 || g_conn == nullptr || mysql_errno(g_conn) != kMysqlServerGone) return first;
  if (mysql_ping(g_conn) != 0) return first;
  return run_once(statement);
}

// Does not fetch anything: a caller that passes a SELECT must store and free the result itself.
int execute_project(const std::string& statement, bool quiet) {
  const int rc = retry_query(run_once(statement), statement);
  if (rc != 0 && !quiet) log_statement_error(rc, "execute_project()", statement);
  return rc;
}

std::string sql_string(std::string_view value) {
  // The worst case is every byte escaped, plus the closing NUL: the 3 bytes a'b need a buffer of 7
  // and come out as 4.
  std::vector<char> escaped(value.size() * 2 + 1);
  const unsigned long n = mysql_real_escape_string(g_conn, escaped.data(), value.data(), value.size());
  return "'" + std::string(escaped.data(), n) + "'";
}

std::string sql_identifier(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    if (c == '`') quoted += '`';
    quoted += c;
  }
  return quoted + "`";
}

int query_number(const char* where, const std::string& statement, int64_t* value, unsigned* error,
                 bool quiet_missing_table) {
  *value = 0;
  const int rc = retry_query(run_once(statement), statement);
  if (error != nullptr) *error = static_cast<unsigned>(rc);
  if (rc != 0) {
    // Only the log entry is suppressed for a missing table; the result is still kNumberFailed, and
    // *error tells the caller why.
    if (!(quiet_missing_table && rc == static_cast<int>(kMysqlNoSuchTable))) {
      log_statement_error(kNumberFailed, where, statement);
    }
    return kNumberFailed;
  }
  // Storing the whole result makes mysql_num_rows valid at once, before the rows are fetched.
  MYSQL_RES* result = mysql_store_result(g_conn);
  if (result == nullptr) {
    log_statement_error(kNumberNoResult, where, statement);
    return kNumberNoResult;
  }
  int out = kNumberOk;
  MYSQL_ROW row = mysql_fetch_row(result);
  if (mysql_num_rows(result) != 1 || mysql_num_fields(result) != 1 || row == nullptr) {
    out = kNumberBadShape;
  } else if (row[0] != nullptr) {
    char* end = nullptr;
    *value = std::strtoll(row[0], &end, 10);
    // The first test catches an empty field, the second trailing text such as "12abc" or "3.5".
    if (end == row[0] || *end != '\0') out = kNumberBadShape;
  }
  mysql_free_result(result);
  if (out != kNumberOk) NUVLogErr(out, where, statement.c_str(), "not one row of one number");
  return out;
}

const char* fetch_rows(const char* where, const std::string& statement, long* count, bool quiet) {
  g_rows.clear();
  const int rc = retry_query(run_once(statement), statement);
  if (rc != 0) {
    if (quiet && rc == static_cast<int>(kMysqlNoSuchTable)) {
      *count = kRowsOverflowOrMissing;
    } else {
      log_statement_error(static_cast<int>(kRowsFailed), where, statement);
      *count = kRowsFailed;
    }
    return g_rows.c_str();
  }
  // Rows come straight from the server, so the loop must fetch them to the end, even after an
  // overflow; otherwise the next statement would fail as out of sync.
  MYSQL_RES* result = mysql_use_result(g_conn);
  if (result == nullptr) {
    log_statement_error(static_cast<int>(kRowsNoResult), where, statement);
    *count = kRowsNoResult;
    return g_rows.c_str();
  }
  const unsigned fields = mysql_num_fields(result);
  long rows = 0;
  bool overflow = false;
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    if (overflow) continue;  // the rest is read and dropped
    // Valid for the current row only. Appending by length keeps any NUL bytes inside a field.
    const unsigned long* lengths = mysql_fetch_lengths(result);
    std::string line;
    for (unsigned i = 0; i < fields; ++i) {
      if (i > 0) line += '\t';
      if (row[i] != nullptr) line.append(row[i], lengths[i]);
    }
    line += "\r\n";
    // Tested before appending, so a text of exactly 65,534 bytes still fits. The row that would
    // pass the limit discards everything gathered so far, and rows keeps the number of rows that
    // had fitted.
    if (g_rows.size() + line.size() > kRowTextLimit) {
      char text[96];
      std::snprintf(text, sizeof text, "Buffer Overflow rows(%ld cols(%u)", rows, fields);
      NUVLogErr(static_cast<int>(kRowsOverflowOrMissing), where, statement.c_str(), text);
      overflow = true;
      g_rows.clear();
      continue;
    }
    g_rows += line;
    ++rows;
  }
  mysql_free_result(result);
  *count = overflow ? kRowsOverflowOrMissing : rows;
  return g_rows.c_str();
}

int get_current_time(std::string* out) {
  out->clear();
  const std::string statement = "SELECT CURRENT_TIMESTAMP";
  const int rc = retry_query(run_once(statement), statement);
  if (rc != 0) {
    log_statement_error(-1, "ERROR: get_current_time()", statement);
    return -1;
  }
  MYSQL_RES* result = mysql_store_result(g_conn);
  MYSQL_ROW row = result != nullptr ? mysql_fetch_row(result) : nullptr;
  if (row == nullptr || row[0] == nullptr) {
    if (result != nullptr) mysql_free_result(result);
    log_statement_error(-2, "ERROR: get_current_time()", statement);
    return -2;
  }
  *out = row[0];
  // Freed only after the copy, because row[0] points into the result's memory.
  mysql_free_result(result);
  return 0;
}

// Call it before anything else uses the handle, or mysql_error may describe a later call.
void log_statement_error(int code, const char* where, const std::string& statement) {
  NUVLogErr(code, where, statement.c_str(), g_conn != nullptr ? mysql_error(g_conn) : "no connection");
}

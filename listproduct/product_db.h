// The product database connection: one MySQL connection per process, used
// by every database export of the list-processing product library.
//
// The connection speaks latin1 (the product tables' character set, so every
// byte of a list passes unchanged), runs in strict SQL mode, connects over
// TCP so the port counts also for "localhost", and may send to the server
// only the file of the load in progress (LOAD DATA LOCAL INFILE, see
// product_load.h). The password is used for the connect and never kept.
//
// Every statement follows one retry rule (retry_query): a statement that
// failed because the server went away (2006) is run once more when a ping
// brings the connection back. Every reconnect, the client's own or the
// ping's, restores the session: character set, strict mode, database.
//
// Settings (environment, read when the connection opens):
//   NUV_ORVX_DATABASE  "orvalis"  the product database; letters, digits
//                                 and '_' (another value falls back to the
//                                 default). Tests give each process its own.
//
// Thread-safety: none; one caller at a time (the library's exports run on
// the caller's thread one after another).
#pragma once

#include <mysql.h>

#include <cstdint>
#include <string>
#include <string_view>

// The default port of the project database server.
constexpr unsigned kProjectDefaultPort = 7502;

// MySQL's error numbers that the library tells apart.
constexpr unsigned kMysqlServerGone = 2006;
constexpr unsigned kMysqlNoSuchTable = 1146;

// The product database's name (NUV_ORVX_DATABASE, default "orvalis").
std::string product_database_name();

// Result codes of connect_project.
enum connect_project_rc : int {
  kConnectOk = 0,
  kConnectOptions = -1,       // "mysql_options(MYSQL_OPT_RECONNECT)"
  kConnectFailed = -2,        // the server's error text
  kConnectNotProject = -3,    // "incorrect database type"
  kConnectInitFailed = -4,    // "failed to initialize orvalis extension"
  kConnectUseFailed = -5,     // "unable to USE orvalis"
};

// Splits "HOST[:PORT]" into host and port; no port, or port 0, gives 7502.
// False when the port is not a decimal number from 0 to 65535.
bool split_project_host(std::string_view host_port, std::string* host, unsigned* port);

// Closes an open connection, connects to host_port as user, and uses the
// product database, creating it with its three tables on a project
// database server that has none. Returns a connect_project_rc; *text gets
// "OK" or the error text (also logged with the code under
// "connect_project()").
[[nodiscard]] int connect_project(const char* host_port, const char* user, const char* password,
                                  std::string* text);

// True while a connection made by connect_project is open.
bool product_connected();

// The open connection, or nullptr.
MYSQL* product_connection();

// Closes the connection (when open).
void close_product_db();

// Applies the retry rule to a first attempt's result (0 or MySQL's error
// number) of `statement`; gives the second attempt's result, or `first`.
[[nodiscard]] int retry_query(int first, const std::string& statement);

// Runs a statement under the retry rule. Returns 0, or MySQL's error number
// (logged under "execute_project()" unless quiet). Without a connection the
// result is 2006.
[[nodiscard]] int execute_project(const std::string& statement, bool quiet = false);

// The statement's text value as a quoted SQL string literal, escaped with
// mysql_real_escape_string on the connection.
// REQUIRES: product_connected().
std::string sql_string(std::string_view value);

// A backtick-quoted identifier, every backtick inside doubled.
std::string sql_identifier(std::string_view name);

// Result codes of query_number.
enum query_number_rc : int {
  kNumberOk = 0,
  kNumberFailed = -1,    // the statement failed (logged under `where`)
  kNumberNoResult = -2,  // it returned no result set
  kNumberBadShape = -3,  // not one row of one field, or not a number
};

// Runs a statement that yields one number (COUNT(*), last_insert_id(), a
// window limit) and stores it in *value (a NULL field gives 0). Failures are
// logged with `where` and the statement unless quiet_missing_table is set
// and the table does not exist (then *mysql_error holds 1146 for the caller).
[[nodiscard]] int query_number(const char* where, const std::string& statement, int64_t* value,
                               unsigned* mysql_error = nullptr, bool quiet_missing_table = false);

// Counts of fetch_rows.
constexpr long kRowsFailed = -1;
constexpr long kRowsNoResult = -2;
constexpr long kRowsOverflowOrMissing = -3;

// The largest row text fetch_rows gives (65,534 bytes and the NUL).
constexpr std::size_t kRowTextLimit = 65534;

// Runs a query and returns its rows as one text: fields separated by TAB,
// each row ended by CR LF (NULL gives an empty field). *count is the number
// of rows, or kRowsFailed / kRowsNoResult / kRowsOverflowOrMissing (quiet
// and no such table, or the text would pass kRowTextLimit: the text is then
// empty and "Buffer Overflow rows(%ld cols(%ld)" logged). Rows are streamed.
// The text lives until the next call.
const char* fetch_rows(const char* where, const std::string& statement, long* count, bool quiet);

// The server's current time, "YYYY-MM-DD HH:MM:SS". Returns 0, -1 the
// statement failed, -2 no result (both logged "ERROR: get_current_time()").
[[nodiscard]] int get_current_time(std::string* out);

// Logs a failed statement: code, location, statement and the server's text.
void log_statement_error(int code, const char* where, const std::string& statement);

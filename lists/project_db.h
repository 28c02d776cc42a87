// The two connections of the list library to the project database server,
// and the query layer over them.
//
// Both connections use the same account and database: the main connection
// runs every statement and query; the second one answers a query while the
// main connection is still streaming rows (the attribute rows of an
// export). Each connection is opened over TCP with
//   - the latin1 character set: every byte 1-255 is stored as it is;
//   - strict SQL mode: a value that does not fit fails its statement and
//     is never cut;
//   - multiple statements off: a caller's statement or where clause runs as
//     one statement or fails;
//   - automatic reconnection, so that the one ping recovery of FetchProject
//     can open the connection again (the session settings above are sent
//     again on every connect).
//
// Text results: fields separated by TAB, each row ended by CR LF, NULL and
// empty fields empty. Each connection has its own result text of at most
// kProjectResultSize bytes (its NUL included); a result text stays valid
// until the next query on the same connection.
//
// Thread-safety: one caller at a time (the library is called from one
// thread); the calling thread is registered with the client library.
#pragma once

#include <mysql.h>

#include <string>
#include <string_view>

constexpr int kProjectDefaultPort = 7502;
constexpr int kProjectResultSize = 65536;

// Out rows of the fetches when they fail.
enum fetch_failure : long {
  kFetchQueryFailed = -1,
  kFetchNoResult = -2,
  kFetchOverflowOrMissing = -3,  // result too large; or, quiet, the table does not exist
};

// A server spec "HOST" or "HOST:PORT"; no port, port 0, or a port that is
// not a number from 1 to 65535 all mean kProjectDefaultPort.
struct server_spec {
  std::string host;
  int port = kProjectDefaultPort;
};
server_spec parse_server_spec(std::string_view spec);

// True when name is 1-64 letters, digits or '_': the only database names
// that a statement of the library ever carries (backtick-quoted).
bool valid_database_name(std::string_view name);

// Connects both connections (closing any open ones) with user and password
// and no default database; then, for a database other than "prj", selects
// it on both. Returns 0; -1 main connection failed; -2 second connection
// failed (both logged with -3, the database, "connect_project()" and the
// MySQL text); -3 the database cannot be selected (also an invalid name).
[[nodiscard]] int connect_project(const char* spec, const char* user, const char* password, const char* database);

// Closes both connections; the connected flag drops.
void close_project();
bool project_connected();

// The remembered settings of the last successful connect_project.
const std::string& project_spec();
const std::string& project_database();

// Runs statement on the main (ExecuteProject) or second (ExecuteProject2)
// connection. Returns 0 or the MySQL error number; unless quiet, a failure
// is logged with the number, "ExecuteProject()", the statement and the
// MySQL text. Not connected: CR_SERVER_GONE_ERROR.
[[nodiscard]] int ExecuteProject(const char* statement, bool quiet);
[[nodiscard]] int ExecuteProject2(const char* statement, bool quiet);

// Runs query on the main connection and returns its rows as text (never
// null; empty on failure). *rows: the number of rows, or a fetch_failure.
// A query failing with "server gone" (2006) is sent once more after a
// successful ping ("YIPEEE PING_RECOVERY WORKS"); otherwise
// "ARGHH PING_RECOVERY FAILED" is logged and the failure reported.
// quiet_missing: a missing table (1146) gives -3 and logs nothing.
const char* FetchProject(const char* location, const char* query, long* rows, bool quiet_missing);
// The same on the second connection, without ping recovery or quiet mode.
const char* FetchProject2(const char* location, const char* query, long* rows);
// As FetchProject, but every field followed by a comma, rows not
// separated, the final comma removed: for single values.
const char* FetchProject_CD(const char* location, const char* query, long* rows, bool quiet_missing);

// The main and second connection handles (nullptr when not connected), for
// escaping and for streaming rows.
MYSQL* project_main_connection();
MYSQL* project_second_connection();

// The text of the last error on the main connection.
const char* project_error();

// Appends value to out escaped for a MySQL string literal on the main
// connection (mysql_real_escape_string); the quotes are the caller's.
void append_escaped(std::string& out, std::string_view value);
// `name` with backticks doubled, between backticks.
std::string quote_identifier(std::string_view name);

// Runs a query that answers one number (FetchProject_CD) into *value.
// Returns the rows of the answer (1 when *value was set), or a
// fetch_failure; an empty (NULL) answer is 0; an answer of one row that is
// not a number counts as 0 rows.
[[nodiscard]] long fetch_number(const char* location, const char* query, bool quiet_missing, long* value);

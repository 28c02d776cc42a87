#include "presort/core/tracking_table.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/log.h"
#include "common/paths.h"
#include "platform/host.h"

namespace {

constexpr unsigned kDefaultPort = 7502;
constexpr const char* kDefaultAccount = "qezub";
constexpr unsigned kConnectTimeoutSeconds = 10;
constexpr const char* kCreateColumns =
    " (parm varchar(255) NOT NULL,seq int(6) NOT NULL,sub_seq int(6) NOT NULL,val longtext,cnt int(6),"
    "det varchar(32),PRIMARY KEY (parm,seq,sub_seq)) ENGINE=MyISAM DEFAULT CHARSET=latin1";

struct project_server {
  std::string host;
  unsigned port = 0;
  std::string user;
  std::string password;
};

project_server project_settings() {
  project_server s;
  s.host = env_or("NUV_PROJECT_HOST", "");
  if (s.host.empty()) {
    char name[256];
    s.host = platform::host_name(name, sizeof name) ? name : "localhost";
  }
  // A missing, zero or impossible port is the default port, never the
  // client library's own default.
  const unsigned long port = std::strtoul(env_or("NUV_PROJECT_PORT", "").c_str(), nullptr, 10);
  s.port = port > 0 && port <= 65535 ? unsigned(port) : kDefaultPort;
  s.user = env_or("NUV_PROJECT_USER", kDefaultAccount);
  s.password = env_or("NUV_PROJECT_PASSWORD", kDefaultAccount);
  return s;
}

bool is_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The settings are never logged, and the client's own message names the
// host or the account, so a failure is told by its number and a reason.
const char* connect_failure_reason(unsigned error) {
  switch (error) {
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
      return "access refused for the configured account";
    case ER_BAD_DB_ERROR:
      return "no database orvalis";
    case CR_CONN_HOST_ERROR:
    case CR_CONNECTION_ERROR:
      return "the project database server does not answer";
    case CR_UNKNOWN_HOST:
      return "unknown host";
    default:
      return "connection failed";
  }
}

void log_connect_failure(MYSQL* conn) {
  const unsigned error = conn != nullptr ? mysql_errno(conn) : 0;
  NUVLogErr(int(error), "connect_project()", "ERROR: connect_project()",
            conn != nullptr ? connect_failure_reason(error) : "mysql_init() failed");
}

// Runs one statement; false (logged under "create_tid()") on a failure other
// than `ignored`.
bool run(MYSQL* conn, const std::string& statement, unsigned ignored = 0) {
  if (mysql_real_query(conn, statement.data(), statement.size()) == 0) return true;
  const unsigned error = mysql_errno(conn);
  if (ignored != 0 && error == ignored) return true;
  NUVLogErr(int(error), "create_tid()", statement.c_str(), mysql_error(conn));
  return false;
}

}  // namespace

bool valid_tracking_id(std::string_view id) {
  return id.size() == kTrackingIdSize && id[6] == '.' && id[13] == '.' && is_digits(id.substr(0, 6)) &&
         is_digits(id.substr(7, 6)) && is_digits(id.substr(14, 6));
}

std::string quoted_identifier(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    quoted += c;
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}

tracking_table::~tracking_table() { close(); }

void tracking_table::close() {
  if (connection != nullptr) mysql_close(connection);
  connection = nullptr;
}

MYSQL* connect_tracking_database() {
  static std::once_flag library_once;
  std::call_once(library_once, [] { mysql_library_init(0, nullptr, nullptr); });
  const project_server server = project_settings();
  MYSQL* conn = mysql_init(nullptr);
  if (conn == nullptr) {
    log_connect_failure(nullptr);
    return nullptr;
  }
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  const my_bool reconnect = 1;
  mysql_options(conn, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(conn, MYSQL_OPT_RECONNECT, &reconnect);
  mysql_options(conn, MYSQL_OPT_CONNECT_TIMEOUT, &kConnectTimeoutSeconds);
  // mysql_select_db is "use orvalis" that the client also remembers, so an
  // automatic reconnection comes back to the same database.
  if (mysql_real_connect(conn, server.host.c_str(), server.user.c_str(), server.password.c_str(), nullptr, server.port,
                         nullptr, 0) == nullptr ||
      mysql_select_db(conn, kTrackingDatabase) != 0) {
    log_connect_failure(conn);
    mysql_close(conn);
    return nullptr;
  }
  return conn;
}

int open_tracking_table(std::string_view tracking_id, tracking_table* table) {
  table->close();
  if (!valid_tracking_id(tracking_id)) return kTrackingBadId;
  table->name = tracking_id;
  NUVLog("Full Service IMb", table->name.c_str(), nullptr);

  MYSQL* conn = connect_tracking_database();
  if (conn == nullptr) return kTrackingConnect;
  NUVLog("Connected", "use orvalis", nullptr);

  const std::string name = quoted_identifier(table->name);
  if (!run(conn, "DROP TABLE " + name, ER_BAD_TABLE_ERROR) || !run(conn, "CREATE TABLE " + name + kCreateColumns)) {
    mysql_close(conn);
    return kTrackingCreate;
  }
  NUVLog("Table Scratched", table->name.c_str(), nullptr);
  table->connection = conn;
  return kTrackingOk;
}

namespace {

std::string escaped_literal(MYSQL* connection, std::string_view text) {
  std::string out(text.size() * 2 + 1, '\0');
  out.resize(mysql_real_escape_string(connection, out.data(), text.data(), (unsigned long)text.size()));
  return "'" + out + "'";
}

}  // namespace

std::string tracking_insert_statement(MYSQL* connection, std::string_view table, std::string_view parm, int32_t seq,
                                      int32_t sub_seq, std::string_view value) {
  std::string s = "INSERT INTO " + quoted_identifier(table) + " (parm,seq,sub_seq,val) VALUES (" +
                  escaped_literal(connection, parm) + ",";
  if (seq == 0) {
    s += "0,0,";
  } else {
    s += std::to_string(seq) + "," + (sub_seq == 0 ? std::string("0") : std::to_string(sub_seq)) + ",";
  }
  return s + escaped_literal(connection, value) + ")";
}

int insert_tid(tracking_table& table, std::string_view parm, int32_t seq, int32_t sub_seq, std::string_view value) {
  MYSQL* conn = table.connection;
  if (conn == nullptr) {
    NUVLogErr(kTrackingStatementFailed, "insert_tid()", "ERROR: insert_tid.mysql_query()", "no connection");
    return kTrackingStatementFailed;
  }
  const std::string statement = tracking_insert_statement(conn, table.name, parm, seq, sub_seq, value);
  int rc = mysql_real_query(conn, statement.data(), statement.size());
  if (rc != 0 && mysql_errno(conn) == CR_SERVER_GONE_ERROR && mysql_ping(conn) == 0) {
    rc = mysql_real_query(conn, statement.data(), statement.size());
  }
  if (rc != 0) {
    const std::string text = statement + "\r\n" + mysql_error(conn);
    NUVLogErr(int(mysql_errno(conn)), "insert_tid()", "ERROR: insert_tid.mysql_query()", text.c_str());
    return kTrackingStatementFailed;
  }
  if (mysql_affected_rows(conn) != 1) {
    // The text is split where "??)" would read as a trigraph.
    NUVLogErr(kTrackingNotOneRow, "insert_tid()", "ERROR: insert_tid.mysql_affected_rows(??? no-rows ??" "?)",
              statement.c_str());
    return kTrackingNotOneRow;
  }
  return kTrackingInserted;
}

std::string tracking_piece_value(int stid, std::string_view identifier, std::string_view mailer_id, int64_t seq_no,
                                 std::string_view routing) {
  char number[24];
  std::snprintf(number, sizeof number, "%" PRId64, seq_no);
  return "F::" + std::to_string(stid & 0xFFFF) + "::" + std::string(identifier) + "::" + std::string(mailer_id) +
         "::" + number + "::" + std::string(routing) + "::" + number;
}

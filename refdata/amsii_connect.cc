#include "refdata/amsii_connect.h"

#include <errmsg.h>
#include <mysql.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "common/log.h"
#include "platform/file.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_settings.h"
#include "refdata/local_infile.h"
#include "refdata/statement_tally.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr int kConnectAttempts = 10;
constexpr const char* kSqlMode = "SET sql_mode = 'NO_UNSIGNED_SUBTRACTION'";
// The first pause of a reconnection; each further one doubles.
constexpr auto kFirstReconnectPause = std::chrono::milliseconds(10);
// After a failed reconnection the thread's statements fail at once this
// long (unless a new unit of work begins).
constexpr auto kRetryWindow = std::chrono::seconds(1);

// MySQL and MariaDB client and server errors after which the connection
// is of no more use.
constexpr unsigned kLostErrors[] = {
    CR_SERVER_GONE_ERROR,  // 2006
    CR_SERVER_LOST,        // 2013
    CR_CONNECTION_ERROR,   // 2002
    CR_CONN_HOST_ERROR,    // 2003
    2055,                  // CR_SERVER_LOST_EXTENDED
    1053,                  // ER_SERVER_SHUTDOWN
    1927,                  // ER_CONNECTION_KILLED
    4031,                  // ER_CLIENT_INTERACTION_TIMEOUT
};

std::atomic<bool> data_up{true};

struct stored_server {
  std::mutex mutex;
  std::string host;
  int port = kAmsiiDefaultPort;
};

stored_server& server() {
  static stored_server s;
  return s;
}

// The client library keeps process-wide state that must be set up once,
// before threads use it.
void init_client_library() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// LOAD DATA LOCAL INFILE: the server may read the EWS load file and
// nothing else.
bool is_ews_load_file(const char* filename) { return ews_load_file_path() == filename; }
constexpr local_infile_rule kEwsLoadOnly{&is_ews_load_file, "refused to send a file other than the EWS load file"};

// A new handle with the options every AMS-II connection uses.
MYSQL* new_handle() {
  MYSQL* conn = mysql_init(nullptr);
  if (conn == nullptr) return nullptr;
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(conn, MYSQL_OPT_PROTOCOL, &protocol);
  const unsigned timeout = static_cast<unsigned>(amsii_timeout_seconds());
  mysql_options(conn, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_options(conn, MYSQL_OPT_READ_TIMEOUT, &timeout);
  mysql_options(conn, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
  allow_local_infile(conn, &kEwsLoadOnly);
  return conn;
}

void close_connection(amsii_thread_context& ctx) {
  if (ctx.connection != nullptr) mysql_close(ctx.connection);
  ctx.connection = nullptr;
  ctx.connected = false;
}

// One connection attempt; the handle, or null with `error` set.
MYSQL* connect_once(const char* host, int port, const amsii_account& account, std::string* error) {
  MYSQL* conn = new_handle();
  if (conn == nullptr) {
    *error = "mysql_init() failed";
    return nullptr;
  }
  if (mysql_real_connect(conn, host, account.user.c_str(), account.password.c_str(), account.database.c_str(),
                         static_cast<unsigned>(port), nullptr, 0) != nullptr) {
    return conn;
  }
  *error = mysql_error(conn);
  mysql_close(conn);
  return nullptr;
}

// The SQL mode every connection runs with; the statement buffer is left as
// it is (a statement waiting to run again may be in it).
bool set_sql_mode(MYSQL* conn) { return mysql_real_query(conn, kSqlMode, std::strlen(kSqlMode)) == 0; }

void mark_data_down(const std::string& error) {
  if (data_up.exchange(false)) {
    NUVLogErr(-1, "amsii_reconnect()", "AMS-II data connection down", error.c_str());
  }
}

void mark_data_up() {
  if (!data_up.exchange(true)) NUVLog("amsii_reconnect()", "AMS-II data connection up again", nullptr);
}

// Makes the thread's lost connection anew: attempts with pauses that
// double from kFirstReconnectPause while their sum stays within
// NUV_AMS_RECONNECT_MS. Nothing is tried within the retry window of an
// earlier failure. True when the thread is connected again.
bool reconnect(amsii_thread_context& ctx) {
  if (steady::now() < ctx.retry_after) return false;
  close_connection(ctx);
  const amsii_account account = amsii_account_settings();
  const auto budget = std::chrono::milliseconds(amsii_reconnect_ms());
  auto pause = std::chrono::milliseconds(0);
  auto paused = std::chrono::milliseconds(0);
  std::string error;
  for (;;) {
    if (MYSQL* conn = connect_once(ctx.server_host.c_str(), ctx.server_port, account, &error)) {
      if (set_sql_mode(conn)) {
        ctx.connection = conn;
        ctx.connected = true;
        ctx.retry_after = {};
        mark_data_up();
        return true;
      }
      error = mysql_error(conn);
      mysql_close(conn);
    }
    pause = pause.count() == 0 ? kFirstReconnectPause : pause * 2;
    if (paused + pause > budget) break;
    std::this_thread::sleep_for(pause);
    paused += pause;
  }
  ctx.retry_after = steady::now() + kRetryWindow;
  mark_data_down(error);
  return false;
}

}  // namespace

void amsii_store_server(const std::string& host, int port) {
  stored_server& s = server();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.host = host;
  s.port = port;
}

std::string amsii_stored_host() {
  stored_server& s = server();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.host;
}

int connect_ams_db(const char* host, int port) {
  init_client_library();
  const amsii_account account = amsii_account_settings();
  amsii_thread_context* ctx;
  try {
    ctx = &thread_amsii_context();
  } catch (const std::bad_alloc&) {
    NUVLogErr(-1, account.database.c_str(), "connect_ams_db", "no memory for the thread context");
    return -1;
  }
  close_connection(*ctx);
  mysql_thread_init();
  // The thread keeps this connection from now on: a lost one is made anew.
  ctx->server_host = host != nullptr ? host : "";
  ctx->server_port = port;
  ctx->keep_connected = true;
  ctx->retry_after = {};
  std::string error;
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    if (MYSQL* conn = connect_once(host, port, account, &error)) {
      ctx->connection = conn;
      ctx->connected = true;
      return 0;
    }
    if (attempt < kConnectAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  NUVLogErr(-1, account.database.c_str(), "connect_ams_db", error.c_str());
  NUVLog(nullptr, "\n\tCheck the mynuv service -- has it been started?", "\n\tCheck startup type -- is it automatic?\n");
  char where[400];
  std::snprintf(where, sizeof where, "\n\t host: %s, port: %d DB: %s \n", host != nullptr ? host : "", port,
                account.database.c_str());
  NUVLog(nullptr, where, nullptr);
  return -1;
}

int ConfigDB() {
  amsii_thread_context& ctx = thread_amsii_context();
  std::snprintf(ctx.statement, sizeof ctx.statement, "%s", kSqlMode);
  if (ctx.connection == nullptr) {
    NUVLogErr(CR_SERVER_GONE_ERROR, "ConfigDB()", ctx.statement, "no connection");
    return -1;
  }
  if (!set_sql_mode(ctx.connection)) {
    NUVLogErr(static_cast<int>(mysql_errno(ctx.connection)), "ConfigDB()", ctx.statement,
              mysql_error(ctx.connection));
    return -1;
  }
  return 0;
}

int connect_ams_db_thread() {
  std::string host;
  int port;
  {
    stored_server& s = server();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.host.empty()) s.host = amsii_configured_host();
    host = s.host;
    port = s.port;
  }
  if (connect_ams_db(host.c_str(), port) != 0) return -1;
  if (ConfigDB() != 0) return -2;
  return 0;
}

int close_ams_db() {
  amsii_thread_context& ctx = thread_amsii_context();
  const bool used = ctx.connection != nullptr || ctx.keep_connected;
  ctx.keep_connected = false;
  if (used) {
    close_connection(ctx);
    mysql_thread_end();
  }
  return 0;
}

bool amsii_connection_lost(unsigned error) {
  for (const unsigned lost : kLostErrors) {
    if (error == lost) return true;
  }
  return false;
}

unsigned amsii_query(const char* statement, unsigned long length) {
  amsii_thread_context& ctx = thread_amsii_context();
  statement_tally_note(std::string_view(statement, length));
  unsigned error = CR_SERVER_GONE_ERROR;
  if (ctx.connection != nullptr) {
    if (mysql_real_query(ctx.connection, statement, length) == 0) return 0;
    error = mysql_errno(ctx.connection);
    if (error == 0) error = CR_UNKNOWN_ERROR;
  }
  if (!ctx.keep_connected || !amsii_connection_lost(error)) return error;
  if (!reconnect(ctx)) {
    ctx.lost_in_unit = true;
    return error;
  }
  if (mysql_real_query(ctx.connection, statement, length) == 0) return 0;
  error = mysql_errno(ctx.connection);
  if (amsii_connection_lost(error)) ctx.lost_in_unit = true;
  return error != 0 ? error : CR_UNKNOWN_ERROR;
}

void amsii_begin_unit() {
  amsii_thread_context& ctx = thread_amsii_context();
  ctx.lost_in_unit = false;
  ctx.retry_after = {};
}

bool amsii_unit_lost() { return thread_amsii_context().lost_in_unit; }

bool amsii_data_up() { return data_up.load(); }

bool amsii_check_connection() {
  amsii_thread_context& ctx = thread_amsii_context();
  if (!ctx.keep_connected) return data_up.load();
  if (ctx.connection != nullptr && mysql_ping(ctx.connection) == 0) {
    mark_data_up();
    return true;
  }
  if (ctx.connection != nullptr && !amsii_connection_lost(mysql_errno(ctx.connection))) return data_up.load();
  return reconnect(ctx);
}

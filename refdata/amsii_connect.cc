#include "refdata/amsii_connect.h"

#include <errmsg.h>
#include <mysql.h>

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

namespace {

constexpr int kConnectAttempts = 10;
constexpr const char* kSqlMode = "SET sql_mode = 'NO_UNSIGNED_SUBTRACTION'";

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
  allow_local_infile(conn, &kEwsLoadOnly);
  return conn;
}

void close_connection(amsii_thread_context& ctx) {
  if (ctx.connection != nullptr) mysql_close(ctx.connection);
  ctx.connection = nullptr;
  ctx.connected = false;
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
  std::string error = "mysql_init() failed";
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    MYSQL* conn = new_handle();
    if (conn != nullptr) {
      if (mysql_real_connect(conn, host, account.user.c_str(), account.password.c_str(), account.database.c_str(),
                             static_cast<unsigned>(port), nullptr, 0) != nullptr) {
        ctx->connection = conn;
        ctx->connected = true;
        return 0;
      }
      error = mysql_error(conn);
      mysql_close(conn);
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
  if (mysql_real_query(ctx.connection, ctx.statement, std::strlen(ctx.statement)) != 0) {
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
  if (ctx.connection != nullptr) {
    close_connection(ctx);
    mysql_thread_end();
  }
  return 0;
}

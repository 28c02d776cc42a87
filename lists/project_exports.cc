/*
 * Turns the front end's calls on projects and lists into MySQL statements. NUVPrjOpen and
 * NUVPrjList both set up the shared project connections through connect_project, so one of them
 * has to come before the exports that work on those connections. NUVInsertPrj and NUVRenamePrj
 * need neither: each opens a connection for its one statement and closes it on return.
 */
#include "lists/project_exports.h"

#include <cstdlib>
#include <string>

#include "common/log.h"
#include "lists/list_tables.h"
#include "lists/project_db.h"

namespace {

// A variable set to empty text counts as unset.
std::string setting(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

// It has to outlive the call, because NUVPrjList returns a pointer into it; the next NUVPrjList
// replaces the text, and the earlier pointer must not be used after that.
std::string g_project_list;  // the text NUVPrjList returns

// A connection of its own to database prj, for NUVInsertPrj and
// NUVRenamePrj; the two project connections stay untouched.
class own_connection {
 public:
  own_connection(const char* spec, const char* user, const char* password) {
    const server_spec where = parse_server_spec(spec != nullptr ? spec : "");
    conn_ = mysql_init(nullptr);
    if (conn_ == nullptr) return;
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    // Options count only when set between mysql_init and mysql_real_connect. Without forced TCP,
    // the client library on Unix would use a local socket for localhost and ignore the port.
    mysql_options(conn_, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(conn_, MYSQL_SET_CHARSET_NAME, "latin1");
    // In strict mode a name too long for its column fails the statement and run returns -2;
    // otherwise MySQL could store it cut short with a warning.
    mysql_options(conn_, MYSQL_INIT_COMMAND, "SET SESSION sql_mode='STRICT_ALL_TABLES'");
    if (mysql_real_connect(conn_, where.host.c_str(), user, password, "prj", static_cast<unsigned>(where.port), nullptr,
                           0) == nullptr) {
      NUVLogErr(-1, "NUVRenamePrj()", "prj", mysql_error(conn_));
      // The error text belongs to the handle, so it is logged before the close. The null conn_
      // then makes ok() false and keeps the destructor from closing again.
      mysql_close(conn_);
      conn_ = nullptr;
    }
  }
  ~own_connection() {
    if (conn_ != nullptr) mysql_close(conn_);
  }
  own_connection(const own_connection&) = delete;
  own_connection& operator=(const own_connection&) = delete;
  bool ok() const { return conn_ != nullptr; }
  std::string escaped(const char* value) {
    const std::string v = value != nullptr ? value : "";
    // Each byte can become two, plus a closing null byte: O'Brien has 7 bytes, gets room for 15
    // and comes back as the 8 bytes of O\'Brien.
    std::string out(v.size() * 2 + 1, '\0');
    out.resize(mysql_real_escape_string(conn_, out.data(), v.data(), v.size()));
    return out;
  }
  // 0, or -2 with the failure logged under "NUVRenamePrj()".
  int run(const std::string& sql) {
    if (mysql_query(conn_, sql.c_str()) == 0) return 0;
    NUVLogErr(static_cast<int>(mysql_errno(conn_)), "NUVRenamePrj()", sql.c_str(), mysql_error(conn_));
    return -2;
  }

 private:
  MYSQL* conn_ = nullptr;
};

int count_or_minus_two(const std::string& sql) {
  long value = 0;
  return fetch_number("NUVGetListCount()", sql.c_str(), false, &value) == 1 ? static_cast<int>(value) : -2;
}

}  // namespace

int NUVPrjOpen(const char* spec, const char* user, const char* password, const char* database) {
  if (connect_project(spec, user, password, database) != 0) {
    const std::string detail = std::string("radiz_spec=") + (spec != nullptr ? spec : "");
    NUVLogErr(-1, "open_project()", "connect_project() failure", detail.c_str());
    return -1;
  }
  long rows = 0;
  // The SELECT is a probe: a negative row count is taken to mean that slk is missing. The outcome
  // of the ALTER does not change the return value.
  FetchProject("open_project()", "SELECT slk FROM lists", &rows, true);
  if (rows < 0) (void)ExecuteProject("ALTER TABLE lists ADD slk int(10) default NULL", false);
  return 0;
}

const char* NUVPrjList(const char* spec) {
  const std::string user = setting("NUV_PRJLIST_USER", "guest");
  const std::string password = setting("NUV_PRJLIST_PASSWORD", "");
  if (connect_project(spec, user.c_str(), password.c_str(), "prj") != 0) {
    const server_spec where = parse_server_spec(spec != nullptr ? spec : "");
    const std::string detail = "host=" + where.host + " port=" + std::to_string(where.port);
    NUVLogErr(-1, "load_project_list()", "connect_project() failure", detail.c_str());
    g_project_list = "Load Project Failure -- Service 'radiz' may not have been started.";
    return g_project_list.c_str();
  }
  long rows = 0;
  g_project_list = FetchProject("load_project_list()", "SELECT * FROM prj.prj order by prj", &rows, false);
  return g_project_list.c_str();
}

int NUVInsertPrj(const char* spec, const char* user, const char* password, const char* name, int32_t* number) {
  own_connection c(spec, user, password);
  if (!c.ok()) return -1;
  return c.run("INSERT INTO prj (prj, name) VALUES (" + std::to_string(number != nullptr ? *number : 0) + ",'" +
               c.escaped(name) + "')");
}

int NUVRenamePrj(const char* spec, const char* user, const char* password, const char* name, int32_t* number) {
  own_connection c(spec, user, password);
  if (!c.ok()) return -1;
  // An UPDATE that matches no row is no error to MySQL, so an unknown number also gives 0.
  return c.run("UPDATE prj SET name='" + c.escaped(name) +
               "' WHERE prj=" + std::to_string(number != nullptr ? *number : 0));
}

int NUVPrjCreate(const void*, const void*, const void*, const char* database) {
  return create_project_database(database != nullptr ? database : "");
}

int NUVExecuteProject(const char* statement) { return ExecuteProject(statement != nullptr ? statement : "", false); }

int NUVGetListCount(int32_t* list, const char* where) {
  if (list == nullptr) return -2;
  // The clause is appended as it stands and must bring its own WHERE; list 5 with a null clause
  // counts all of stgi5.
  return count_or_minus_two("SELECT count(*) FROM stgi" + std::to_string(*list) + " " +
                            (where != nullptr ? where : ""));
}

// In LIKE, _ stands for exactly one character, so the letter is tested in second place: 1D0012 and
// 1A0000 pass, 1D0000 does not.
int NUVGeteLOTStats(int32_t* list) {
  if (list == nullptr) return -2;
  return count_or_minus_two("SELECT count(*) FROM stgi" + std::to_string(*list) +
                            " WHERE ((f30 like '_D%' and f30 not like '_D0000%') or f30 like '_A%')"
                            " and erc in ('***','****')");
}

int NUVUpdateListStats(int32_t* list, int32_t*) { return list != nullptr ? UpdateListStats(*list) : -1; }

int NUVDropList(int32_t* list) { return list != nullptr ? DropList(*list) : 1; }

int NUVChangePrjPassword(const char* user, int32_t password) {
  // The password becomes the digits of the number: 1234 gives PASSWORD('1234').
  std::string sql = "SET PASSWORD FOR '";
  append_escaped(sql, user != nullptr ? user : "");
  sql += "'@'%' = PASSWORD('" + std::to_string(password) + "')";
  MYSQL* conn = project_main_connection();
  if (conn != nullptr && mysql_query(conn, sql.c_str()) == 0) return 0;
  // The statement holds the password: only the account is logged.
  NUVLogErr(conn != nullptr ? static_cast<int>(mysql_errno(conn)) : -1, "NUVChangePrjPassword()",
            user != nullptr ? user : "", conn != nullptr ? mysql_error(conn) : "not connected");
  return -1;
}

NUV_EXPORT_UNDERSCORE(NUVPrjOpen)
NUV_EXPORT_UNDERSCORE(NUVPrjList)
NUV_EXPORT_UNDERSCORE(NUVInsertPrj)
NUV_EXPORT_UNDERSCORE(NUVRenamePrj)
NUV_EXPORT_UNDERSCORE(NUVPrjCreate)
NUV_EXPORT_UNDERSCORE(NUVExecuteProject)
NUV_EXPORT_UNDERSCORE(NUVGetListCount)
NUV_EXPORT_UNDERSCORE(NUVGeteLOTStats)
NUV_EXPORT_UNDERSCORE(NUVUpdateListStats)
NUV_EXPORT_UNDERSCORE(NUVDropList)

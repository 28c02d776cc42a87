/*
 * Puts the built rows into a MySQL database by way of load files. write_amsii writes the files to
 * a temporary folder, has load_amsii load them and removes the folder. load_amsii replaces the
 * target database only if it carries the marker table, then creates and fills one table per file
 * and sets up the reader account if one is named. Its statements go through writer, which puts the
 * server's message into the caller's error.
 */
#include "tools/refgen/amsii_writer.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "refdata/amsii_schema.h"
#include "refdata/amsii_settings.h"

namespace {

struct mysql_closer {
  void operator()(MYSQL* m) const { mysql_close(m); }
};
using connection = std::unique_ptr<MYSQL, mysql_closer>;

class writer {
 public:
  writer(MYSQL* conn, std::string& error) : conn_(conn), error_(error) {}

  // Reads no result, so a statement that returns rows must go through probe(): the client library
  // refuses the next statement while a result is waiting. The message quotes at most 200
  // characters of the statement.
  bool run(const std::string& sql) {
    if (mysql_real_query(conn_, sql.data(), sql.size()) == 0) return true;
    error_ = sql.substr(0, 200) + ": " + mysql_error(conn_);
    return false;
  }

  // Runs a statement whose result does not matter; returns 0 or the
  // server's error number, with `error` set as run() sets it.
  unsigned probe(const std::string& sql) {
    if (!run(sql)) return mysql_errno(conn_);
    if (MYSQL_RES* r = mysql_store_result(conn_)) mysql_free_result(r);
    return 0;
  }

  std::string literal(const std::string& text) {
    // Twice the length plus one is the room mysql_real_escape_string needs when every byte is
    // escaped, with the closing zero.
    std::vector<char> out(text.size() * 2 + 1);
    const unsigned long n = mysql_real_escape_string(conn_, out.data(), text.data(), text.size());
    return "'" + std::string(out.data(), n) + "'";
  }

 private:
  MYSQL* conn_;
  std::string& error_;
};

}  // namespace

bool write_load_files(const amsii_rows& rows, const std::string& load_dir, std::string& error,
                      std::vector<load_file>* written) {
  std::error_code ec;
  std::filesystem::create_directories(load_dir, ec);
  if (ec) {
    error = "cannot create " + load_dir + ": " + ec.message();
    return false;
  }
  for (const table_rows& t : rows.tables) {
    if (!write_load_file(t, load_dir, error)) return false;
    // Listed only once its file is written, so after a failure the list names just the finished
    // files.
    if (written != nullptr) written->push_back(load_file_of(t));
  }
  return true;
}

bool write_amsii(const amsii_rows& rows, const db_target& target, const reader_account& account, std::string& error,
                 bool* refused) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/refgen-load-XXXXXX";
  // mkdtemp replaces the six X in place, so folder holds the real path from here on.
  if (mkdtemp(folder.data()) == nullptr) {
    error = "cannot make a folder for the load files: " + folder;
    return false;
  }
  std::vector<load_file> files;
  const bool ok =
      write_load_files(rows, folder, error, &files) && load_amsii(files, target, account, folder, error, refused);
  std::error_code ec;
  // Runs after success and failure alike. Its own error is ignored, so the result tells only of
  // writing and loading.
  std::filesystem::remove_all(folder, ec);
  return ok;
}

bool load_amsii(const std::vector<load_file>& files, const db_target& target, const reader_account& account,
                const std::string& load_dir, std::string& error, bool* refused, std::vector<table_load>* loads) {
  if (refused != nullptr) *refused = false;
  // The name goes into the statements below without quotes, so it is checked before anything is
  // sent.
  if (!amsii_valid_identifier(target.database)) {
    error = "not a database name: " + target.database;
    return false;
  }
  connection conn(mysql_init(nullptr));
  if (!conn) {
    error = "mysql_init() failed";
    return false;
  }
  // For the host localhost the client library on Unix would otherwise use the socket file and
  // ignore target.port. Options must be set between mysql_init and mysql_real_connect.
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(conn.get(), MYSQL_OPT_PROTOCOL, &protocol);
  allow_load_files(conn.get());
  if (mysql_real_connect(conn.get(), target.host.c_str(), target.user.c_str(), target.password.c_str(), nullptr,
                         target.port, nullptr, 0) == nullptr) {
    error = "connect to " + target.host + ":" + std::to_string(target.port) + ": " + mysql_error(conn.get());
    return false;
  }
  writer w(conn.get(), error);
  const std::string& db = target.database;
  // Only a database refgen built is dropped. (A table in a missing database
  // is reported missing too, so the database's existence is asked first.)
  const unsigned exists = w.probe("USE " + db);
  if (exists == 0) {
    // LIMIT 0 fetches no rows; the statement only shows whether the marker table exists.
    const unsigned marked = w.probe(std::string("SELECT 1 FROM ") + kRefgenMarkerTable + " LIMIT 0");
    if (marked == ER_NO_SUCH_TABLE) {
      error = "the database " + db + " exists and refgen did not build it (it has no table " + kRefgenMarkerTable +
              "): it is left as it is; drop it by hand if it is to be replaced";
      // Tells this case apart from connection and server errors, which also return false.
      if (refused != nullptr) *refused = true;
      return false;
    }
    if (marked != 0 || !w.run("DROP DATABASE " + db)) return false;
  } else if (exists != ER_BAD_DB_ERROR) {
    return false;
  }
  // The marker is made before any data table, so a load that breaks off later leaves a database
  // the next run recognises and can replace.
  if (!w.run("CREATE DATABASE " + db + " CHARACTER SET latin1") || !w.run("USE " + db) ||
      !w.run(std::string("CREATE TABLE ") + kRefgenMarkerTable + " (note VARCHAR(100) NOT NULL)") ||
      !w.run(std::string("INSERT INTO ") + kRefgenMarkerTable +
             " VALUES ('built by refgen from a universe description; refgen may drop and rebuild it')")) {
    return false;
  }
  for (const load_file& t : files) {
    const amsii_table_def* def = amsii_table(t.schema_name);
    if (def == nullptr) {
      error = "no table " + t.schema_name + " in the schema";
      return false;
    }
    table_load load;
    if (!w.run(amsii_create_statement(*def, t.state_key)) || !load_table(conn.get(), t, load_dir, error, &load)) {
      return false;
    }
    if (loads != nullptr) loads->push_back(load);
  }
  // Without a user name the load ends here. The table grants below include CREATE, which lets
  // MySQL accept them for a table that does not exist yet.
  if (account.user.empty()) return true;
  const std::string who = w.literal(account.user) + "@" + w.literal(account.host);
  // CREATE USER IF NOT EXISTS leaves an existing account unchanged, so ALTER USER follows to give
  // it this password.
  const std::string password = w.literal(account.password);
  // The error of a failed statement would show the password: report the
  // step instead.
  if (!w.run("CREATE USER IF NOT EXISTS " + who + " IDENTIFIED BY " + password) ||
      !w.run("ALTER USER " + who + " IDENTIFIED BY " + password)) {
    error = "setting up the account " + account.user + " failed";
    return false;
  }
  // The address server loads the EWS table, and keeps its PS Form 3553
  // counters in the table ps3553, which it creates when it is missing.
  return w.run("GRANT SELECT ON " + db + ".* TO " + who) &&
         w.run("GRANT CREATE, DROP, INSERT, DELETE ON " + db + ".ews TO " + who) &&
         w.run("GRANT CREATE, INSERT, UPDATE ON " + db + ".ps3553 TO " + who);
}

/*
 * Writes a table's rows as a tab-separated file and has the server load it over the client
 * connection. The connection needs allow_load_files before it connects; write_load_file must have
 * run before load_table. load_table and the local-infile handler share a thread-local path, which
 * is set only while the load statement runs, so the handler must be called on the loading thread.
 * After the load, warnings, affected rows and a fresh count each have to agree with the load file.
 */
#include "tools/refgen/load_files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/file.h"
#include "refdata/local_infile.h"

namespace {

// The one file the calling thread's load may send (empty: none).
thread_local std::string t_allowed_file;

// Compares the paths as text: "./load/cnm.tsv" does not match "load/cnm.tsv", even though both
// name the same file.
bool is_allowed_file(const char* filename) { return !t_allowed_file.empty() && t_allowed_file == filename; }
constexpr local_infile_rule kLoadFileOnly{&is_allowed_file, "refused to send a file other than the table's load file"};

bool run(MYSQL* conn, const std::string& sql, std::string& error) {
  if (mysql_real_query(conn, sql.data(), sql.size()) == 0) {
    // A result set has to be fetched and freed before the connection accepts its next statement.
    if (MYSQL_RES* r = mysql_store_result(conn)) mysql_free_result(r);
    return true;
  }
  error = sql.substr(0, 200) + ": " + mysql_error(conn);
  return false;
}

// The first warning the server gives for the last statement.
std::string first_warning(MYSQL* conn) {
  if (mysql_query(conn, "SHOW WARNINGS LIMIT 1") != 0) return mysql_error(conn);
  std::string text;
  if (MYSQL_RES* r = mysql_store_result(conn)) {
    // SHOW WARNINGS returns level, code and message, so column 2 is the text.
    if (MYSQL_ROW row = mysql_fetch_row(r); row != nullptr && mysql_num_fields(r) >= 3 && row[2] != nullptr) {
      text = row[2];
    }
    mysql_free_result(r);
  }
  return text;
}

}  // namespace

load_file load_file_of(const table_rows& t) {
  return {t.table, t.schema_name, t.state_key, t.columns, static_cast<int64_t>(t.rows.size())};
}

std::string load_file_name(const std::string& table) { return table + ".tsv"; }

void append_load_value(std::string& out, const sql_value& v) {
  switch (v.k) {
    case sql_value::kind::null:
      // A lone \N means NULL. The text "\N" has its backslash doubled and the text "N" has none,
      // so neither reads back as NULL; empty text adds nothing at all.
      out += "\\N";
      return;
    case sql_value::kind::number:
      out += std::to_string(v.number);
      return;
    case sql_value::kind::text:
      for (const char c : v.text) {
        switch (c) {
          case '\t': out += "\\t"; break;
          case '\n': out += "\\n"; break;
          case '\r': out += "\\r"; break;
          case '\\': out += "\\\\"; break;
          case '\0': out += "\\0"; break;
          default: out += c;
        }
      }
      return;
  }
}

bool write_load_file(const table_rows& t, const std::string& folder, std::string& error) {
  const std::string path = folder + "/" + load_file_name(t.table);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(platform::open_file(path.c_str(), "wb"), &std::fclose);
  if (!out) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string buffer;
  bool written = true;
  for (const std::vector<sql_value>& row : t.rows) {
    if (row.size() != t.columns.size()) {
      error = t.table + ": a row does not fill its columns";
      return false;
    }
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) buffer += '\t';
      append_load_value(buffer, row[c]);
    }
    buffer += '\n';
    // Flushes at 1 MiB (1,048,576 bytes), so the buffer holds at most about that plus one row,
    // however large the table.
    if (buffer.size() >= (1u << 20)) {
      written = written && std::fwrite(buffer.data(), 1, buffer.size(), out.get()) == buffer.size();
      buffer.clear();
    }
  }
  written = written && std::fwrite(buffer.data(), 1, buffer.size(), out.get()) == buffer.size();
  // fclose stands first in the condition so that it runs even after a failed write, and so that an
  // error in its last flush counts.
  if (std::fclose(out.release()) != 0 || !written) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void allow_load_files(MYSQL* conn) { allow_local_infile(conn, &kLoadFileOnly); }

bool load_table(MYSQL* conn, const load_file& t, const std::string& folder, std::string& error, table_load* load) {
  const auto start = std::chrono::steady_clock::now();
  const std::string path = folder + "/" + load_file_name(t.table);
  // Escaping can double every byte and adds a NUL: a path of 10 bytes needs up to 21. The resize
  // then keeps the returned length, without the NUL.
  std::vector<char> escaped(path.size() * 2 + 1);
  escaped.resize(mysql_real_escape_string(conn, escaped.data(), path.data(), path.size()));
  std::string sql = "LOAD DATA LOCAL INFILE '" + std::string(escaped.begin(), escaped.end()) + "' INTO TABLE " +
                    t.table +
                    " CHARACTER SET latin1 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (";
  for (std::size_t c = 0; c < t.columns.size(); ++c) sql += (c > 0 ? "," : "") + t.columns[c];
  sql += ")";
  if (!run(conn, "ALTER TABLE " + t.table + " DISABLE KEYS", error)) return false;
  // Opens the handler for this one path. It is cleared right after the statement, before the
  // result is examined, so no return below leaves it set.
  t_allowed_file = path;
  const bool loaded = mysql_real_query(conn, sql.data(), sql.size()) == 0;
  t_allowed_file.clear();
  if (!loaded) {
    error = "table " + t.table + ": the load failed: " + mysql_error(conn);
    return false;
  }
  // Read before any other statement runs, since the next one replaces the connection's counts.
  const my_ulonglong affected = mysql_affected_rows(conn);
  // A cut or converted value still counts as a loaded row, so the row count alone would not show
  // it.
  if (const unsigned warnings = mysql_warning_count(conn); warnings != 0) {
    error = "table " + t.table + ": the load gave " + std::to_string(warnings) +
            " warnings (a value cut or converted), the first: " + first_warning(conn);
    return false;
  }
  if (affected != static_cast<my_ulonglong>(t.lines)) {
    error = "table " + t.table + ": loaded " + std::to_string(affected) + " rows of " + std::to_string(t.lines);
    return false;
  }
  if (!run(conn, "ALTER TABLE " + t.table + " ENABLE KEYS", error)) return false;
  // What the table holds now, as the readers will see it.
  const std::string count = "SELECT COUNT(*) FROM " + t.table;
  if (mysql_real_query(conn, count.data(), count.size()) != 0) {
    error = count + ": " + mysql_error(conn);
    return false;
  }
  // Stays -1 when no count can be read, which never equals the number of lines and so fails the
  // check below.
  int64_t held = -1;
  if (MYSQL_RES* r = mysql_store_result(conn)) {
    if (MYSQL_ROW row = mysql_fetch_row(r); row != nullptr && row[0] != nullptr) held = std::atoll(row[0]);
    mysql_free_result(r);
  }
  // Catches a table that was not empty: 2 lines loaded into a table of 3 rows give 2 affected but
  // 5 held.
  if (held != t.lines) {
    error = "table " + t.table + ": holds " + std::to_string(held) + " rows where its load file has " +
            std::to_string(t.lines) + " lines";
    return false;
  }
  if (load != nullptr) {
    load->table = t.table;
    load->rows = held;
    // The time includes rebuilding the keys and counting the rows, not just the load statement.
    load->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return true;
}

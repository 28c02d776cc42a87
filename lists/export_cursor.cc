/*
 * Streams a stage table row by row through one unbuffered MySQL result kept in g_cursor. Opening
 * closes any earlier cursor, counts the rows and then starts the select; fetching hands out one
 * row at a time, and closing reads off what is left.
 */
#include "lists/export_cursor.h"

#include <mysql.h>

#include <string>

#include "common/log.h"
#include "lists/project_db.h"

namespace {

// Null while no cursor is open; fetch and close both test for it.
MYSQL_RES* g_cursor = nullptr;

}  // namespace

long open_export_cursor(const char* location, long n, const char* where, const char* order) {
  close_export_cursor();
  const std::string table = "stgi" + std::to_string(n);
  const std::string clause = where != nullptr && *where != '\0' ? std::string(" ") + where : "";
  // Counted by a query of its own, because an unbuffered result doesn't know its row count until
  // the last row is read.
  const std::string count_sql = "SELECT count(*) FROM " + table + clause;
  long count = 0;
  const long rows = fetch_number(location, count_sql.c_str(), true, &count);
  if (rows == kFetchOverflowOrMissing) return 0;  // no such table: no rows
  if (rows == kFetchQueryFailed) return -1;
  if (rows == kFetchNoResult) return -2;
  if (rows != 1) {
    NUVLogErr(-3, location, count_sql.c_str(), "Not count(*) result");
    return 0;
  }
  const std::string select = "SELECT * FROM " + table + clause + " " +
                             (order != nullptr && *order != '\0' ? order : "ORDER BY f11, f12, f10, apk");
  MYSQL* conn = project_main_connection();
  if (conn == nullptr || mysql_query(conn, select.c_str()) != 0) {
    NUVLogErr(conn != nullptr ? static_cast<int>(mysql_errno(conn)) : -3, location, select.c_str(), project_error());
    return -3;
  }
  g_cursor = mysql_use_result(conn);
  // fetch_export_row copies kStageColumns pointers from each row without a check, so another
  // column count must be refused here.
  if (g_cursor == nullptr || mysql_num_fields(g_cursor) != kStageColumns) {
    NUVLogErr(-4, location, select.c_str(), "no stage rows result");
    close_export_cursor();
    return -4;
  }
  return count;
}

int fetch_export_row(stage_row& row) {
  if (g_cursor == nullptr) return -1;
  MYSQL_ROW r = mysql_fetch_row(g_cursor);
  if (r == nullptr) return -1;
  for (int i = 0; i < kStageColumns; ++i) row[i] = r[i];
  return 0;
}

void close_export_cursor() {
  if (g_cursor == nullptr) return;
  // The connection accepts no new query until an unbuffered result has been read to its end.
  while (mysql_fetch_row(g_cursor) != nullptr) {
  }
  mysql_free_result(g_cursor);
  g_cursor = nullptr;
}

/*
 * Creates, checks, reads and writes the settings in the site_info table through the process's one
 * product connection. Each call builds its statement as text, with caller strings passed through
 * caller_text and sql_string, runs it, and turns the outcome into a small return code. The codes
 * are per function: -2 is a failure in one and a missing row in another.
 */
#include "listproduct/site_info.h"

#include <string>

#include "common/log.h"
#include "listproduct/caller_text.h"
#include "listproduct/product_db.h"
#include "listproduct/product_schema.h"

namespace {
constexpr std::size_t kSiteValueChars = kSiteValueSize - 1;
}  // namespace

int32_t orvxCreateSiteInfo(void) {
  return execute_project("CREATE TABLE IF NOT EXISTS site_info " + site_info_definition()) == 0 ? 0 : -1;
}

int32_t orvxCheckSiteInfo(void) {
  int64_t count = 0;
  unsigned error = 0;
  switch (query_number("ERROR: orvxCheckSiteInfo()", "SELECT COUNT(*) FROM site_info", &count, &error, true)) {
    case kNumberOk: return 0;
    case kNumberFailed:
      // A missing table is told apart from other failures because the user can cure it by creating
      // the table.
      if (error != kMysqlNoSuchTable) return -2;
      NUVLogErr(-1, "ERROR: orvxCheckSiteInfo()", "site_info", "HINT: Create SiteInfo from Site Iinfo");
      return -1;
    default: return -3;
  }
}

int32_t orvxReadSiteInfo(const char* site_key, const char* site_nam, char* value) {
  if (value == nullptr) return -1;
  // The buffer is emptied before anything can fail, so after each later error, and when no row
  // matches, the caller holds an empty text.
  value[0] = '\0';
  if (!product_connected()) return -1;
  const std::string select = "SELECT site_value FROM site_info WHERE site_key=" + sql_string(caller_text(site_key)) +
                             " AND site_nam=" + sql_string(caller_text(site_nam));
  if (execute_project(select) != 0) return -1;
  MYSQL_RES* result = mysql_store_result(product_connection());
  if (result == nullptr) return -2;
  MYSQL_ROW row = mysql_fetch_row(result);
  int rc = -99;
  if (row != nullptr) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    // The row belongs to the result and ends with mysql_free_result, so the value is copied first.
    // A NULL column reads as an empty value with return code 0.
    copy_bounded(value, row[0] != nullptr ? std::string_view(row[0], lengths[0]) : "", kSiteValueChars);
    rc = 0;
  }
  mysql_free_result(result);
  return rc;
}

int32_t orvxChangeSiteInfo(const char* site_key, const char* site_nam, const char* site_value) {
  if (!product_connected()) return -2;
  // The count and the update share this one condition, so the rows counted are those the update
  // would change.
  const std::string where =
      " WHERE site_key=" + sql_string(caller_text(site_key)) + " AND site_nam=" + sql_string(caller_text(site_nam));
  // The rows are counted first: the table is not transactional, so an
  // update of several rows that failed on the second would keep the first.
  int64_t matching = 0;
  if (query_number("ERROR: orvxUpdateSiteInfo()", "SELECT COUNT(*) FROM site_info" + where, &matching) != kNumberOk) {
    return -2;
  }
  // No match is not an error: the update then changes nothing and 0 is returned, so a new setting
  // has to go through orvxSetSiteInfo.
  if (matching > 1) {
    NUVLogErr(-3, "ERROR: orvxUpdateSiteInfo()", where.c_str(), "more than one row");
    return -3;
  }
  const std::string update = "UPDATE site_info SET site_value=" + sql_string(caller_text(site_value)) + where;
  if (execute_project(update, true) != 0) {
    log_statement_error(-2, "ERROR: orvxUpdateSiteInfo()", update);
    return -2;
  }
  return 0;
}

int32_t orvxSetSiteInfo(const char* site_key, const char* site_nam, const char* site_value) {
  if (!product_connected()) return -1;
  const std::string insert = "INSERT INTO site_info (site_key,site_nam,site_value) VALUES (" +
                             sql_string(caller_text(site_key)) + "," + sql_string(caller_text(site_nam)) + "," +
                             sql_string(caller_text(site_value)) + ")";
  if (execute_project(insert, true) != 0) {
    // The failure is logged before UNLOCK TABLES runs, because a connection keeps the error of its
    // latest statement only.
    log_statement_error(-1, "ERROR: orvxInsertSiteInfo()", insert);
    (void)execute_project("UNLOCK TABLES", true);
    return -1;
  }
  // The row count also belongs to the latest statement, so no other statement may come between the
  // insert and this line.
  return mysql_affected_rows(product_connection()) == 1 ? 0 : -2;
}

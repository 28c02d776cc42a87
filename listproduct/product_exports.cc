/*
 * Turns callers' pointers into SQL on the shared product connection and reduces the outcome to an
 * integer code or a text. Required number pointers are checked for null before any SQL is built.
 * Some functions test product_connected first; the others rely on execute_project, query_number or
 * fetch_rows failing when there is no handle. Returned texts mostly live in static strings or in
 * fetch_rows' buffer, so a caller must copy one before the call that overwrites it.
 */
#include "listproduct/product_exports.h"

#include <cstdlib>
#include <string>

#include "common/log.h"
#include "listproduct/caller_text.h"
#include "listproduct/product_db.h"
#include "listproduct/product_fetch.h"
#include "listproduct/product_load.h"
#include "listproduct/product_schema.h"

namespace {

// These three back the pointers returned by orvxPrjOpen, orvxCurrentTimestamp and orvxDecodeSvcs;
// each text lasts until the same function is called again.
std::string g_open_text;
std::string g_timestamp;
std::string g_services;

// Runs a statement that must change exactly one row: 0, -1 failed, -2 not one.
int change_one_row(const char* where, const std::string& statement) {
  if (execute_project(statement) != 0) return -1;
  // The connection counts matched rows, so renaming a list to the name it already has still gives
  // 1; 0 means that no row has this apr.
  if (mysql_affected_rows(product_connection()) != 1) {
    NUVLogErr(-2, where, statement.c_str(), "mysql_affected_rows(&radiz.prjsql) != 1");
    return -2;
  }
  return 0;
}

}  // namespace

// The numeric code is dropped, so callers know success by the text "OK". The fourth argument is
// not used.
const char* orvxPrjOpen(const char* host, const char* user, const char* password, const char*) {
  (void)connect_project(host, user, password, &g_open_text);
  return g_open_text.c_str();
}

int32_t orvxLoadCsv(const int32_t* apr, const int32_t* oid, const int32_t* ov_key, const int32_t* broker_owner,
                    const int32_t* svcs, const char* path, const char* name, const char* ps3553, const char* psr,
                    const int32_t* columns) {
  if (!product_connected() || apr == nullptr || oid == nullptr || ov_key == nullptr || broker_owner == nullptr ||
      svcs == nullptr || path == nullptr || columns == nullptr) {
    return kLoadTableFailed;
  }
  const list_catalogue_entry entry{*apr, *oid, *ov_key, *broker_owner, *svcs, caller_text(name),
                                   caller_text(ps3553), caller_text(psr)};
  return static_cast<int32_t>(load_csv(entry, path, *columns));
}

int32_t orvxFetchCsv(const int32_t* apr, const int32_t* oid) {
  if (!product_connected() || apr == nullptr || oid == nullptr) return -2;
  return fetch_csv(*apr, *oid, kFetchList);
}

// The second argument is ignored, and fetch_csv gets 0 in its place.
int32_t orvxFetchUniversal(const int32_t* apr, const int32_t*) {
  if (!product_connected() || apr == nullptr) return -11;
  return fetch_csv(*apr, 0, kFetchUniversal);
}

// The row count is not passed on: a failed query, an overflow and a query without rows all return
// an empty text.
const char* orvxLoadTables(const int32_t* ov_key, const int32_t* broker_owner) {
  if (ov_key == nullptr || broker_owner == nullptr) return "";
  long count = 0;
  return fetch_rows("orvxLoadTables()",
                    "SELECT apr,oid,count,svcs,name,date,timestampdiff(DAY,date,now()) FROM lists WHERE ov_key=" +
                        std::to_string(*ov_key) + " and broker_owner=" + std::to_string(*broker_owner) +
                        " ORDER BY oid desc",
                    &count, false);
}

int32_t orvxUniquePrjKey(void) {
  const std::string insert = "INSERT INTO prj_auto (next_key) VALUES (NULL)";
  if (execute_project(insert) != 0) return -1;
  if (mysql_affected_rows(product_connection()) != 1) return -2;
  int64_t key = 0;
  // last_insert_id() is kept per connection, so inserts by other clients cannot change the key
  // read here. Codes -1 and -2 concern the insert, -3 to -5 this query.
  switch (query_number("orvxUniquePrjKey()", "SELECT last_insert_id()", &key)) {
    case kNumberOk: return static_cast<int32_t>(key);
    case kNumberFailed: return -3;
    case kNumberNoResult: return -4;
    default: return -5;
  }
}

int32_t orvxUpdateName(const int32_t* apr, const char* name) {
  // The connection is checked first because sql_string escapes the name through the open handle.
  if (!product_connected() || apr == nullptr) return -1;
  return change_one_row("ERROR: orvxUpdateName()", "UPDATE lists SET name=" + sql_string(caller_text(name)) +
                                                       " WHERE apr=" + std::to_string(*apr));
}

// The list's table goes first, so a failed drop leaves its row in lists untouched.
int32_t orvxDeleteList(const int32_t* apr) {
  if (apr == nullptr) return -1;
  if (execute_project("DROP TABLE " + list_table_name(*apr)) != 0) return -1;
  const int rc = change_one_row("ERROR: orvxDeleteList()", "DELETE FROM lists WHERE apr=" + std::to_string(*apr));
  // Shifts change_one_row's -1 and -2 to -2 and -3, since -1 already stands for a null argument or
  // a failed drop.
  return rc == 0 ? 0 : rc - 1;
}

int32_t orvxServiceTable(const int32_t* oid) {
  if (oid == nullptr) return -1;
  const std::string where = " FROM lists WHERE oid=" + std::to_string(*oid);
  int64_t count = 0;
  switch (query_number("ERROR: orvxServiceTable()", "SELECT COUNT(*)" + where, &count)) {
    case kNumberOk: break;
    case kNumberFailed: return -1;
    default: return -2;
  }
  // No matching row is a normal answer, 0, and is not logged.
  if (count == 0) return 0;
  // There is no ORDER BY, so when several rows share the oid, which apr comes back is up to the
  // server.
  const std::string select = "SELECT apr" + where + " LIMIT 1";
  if (execute_project(select) != 0) return -3;
  MYSQL_RES* result = mysql_store_result(product_connection());
  MYSQL_ROW row = result != nullptr ? mysql_fetch_row(result) : nullptr;
  // -4 also serves as the mark for a missing row or a NULL apr, which is logged after the result
  // is freed.
  const int32_t apr = row != nullptr && row[0] != nullptr ? static_cast<int32_t>(std::atol(row[0])) : -4;
  if (result != nullptr) mysql_free_result(result);
  if (apr == -4) NUVLogErr(-4, "ERROR: orvxServiceTable()", select.c_str(), "no result");
  return apr;
}

const char* orvxCurrentTimestamp(void) {
  // The connection test comes first and skips the query; either failure replaces the text with the
  // error words.
  if (!product_connected() || get_current_time(&g_timestamp) != 0) g_timestamp = "ERROR: TIMESTAMP";
  return g_timestamp.c_str();
}

const char* orvxDecodeSvcs(const char* mask_text) {
  // Read as decimal, so "64" sets bit 0x40, while the text "0x40" stops at the x and counts as 0.
  // Null and text without a leading number also give 0.
  const long mask = mask_text != nullptr ? std::strtol(mask_text, nullptr, 10) : 0;
  if (mask == 0) {
    g_services = "CASS/DPV processing only";
    return g_services.c_str();
  }
  // Each service's bit and its word, in the order the text lists them.
  struct service_word {
    long bits;
    const char* word;
  };
  static constexpr service_word kWords[] = {
      {0x100, "NCOA "}, {0x10, "eLOT "}, {0x20, "RDI "}, {0x40 | 0x08, "Suite/LACS"}};
  g_services = "CASS/DPV ";
  for (const service_word& w : kWords) {
    if ((mask & w.bits) != 0) g_services += w.word;
  }
  return g_services.c_str();
}

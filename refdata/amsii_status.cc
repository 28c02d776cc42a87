/*
 * Finds out what the opened AMS-II database holds and keeps the answer for the process.
 * LoadServiceArea clears the previous result and calls AmsiiStatus, which reads the version,
 * counts the ZIP rows state by state into the shared state table, preloads indexes on request and
 * checks state order and expiry. From the ZIP ranges left in the state table LoadServiceArea then
 * marks the served prefixes. The statements run on the calling thread's connection, which must be
 * open first, and the accessors at the end just read the stored result.
 */
#include "refdata/amsii_status.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <errmsg.h>
#include <mysql.h>

#include "common/log.h"
#include "common/state_table.h"
#include "refdata/amsii_connect.h"
#include "refdata/amsii_context.h"
#include "refdata/amsii_query.h"
#include "refdata/amsii_settings.h"

namespace {

// AmsiiStatus keeps one bit per state key in a uint64_t, so this must not exceed 64.
constexpr int kStateKeys = STATE_COUNT;
constexpr int kPrefixes = 100;
// Loaded states from which the data cover the whole service area.
constexpr int kCompleteServiceArea = 60;

// State keys of the order check: MP, MH and OR.
constexpr int kKeyMP = 57;
constexpr int kKeyMH = 58;
constexpr int kKeyOR = 59;

// Per-state tables whose indexes the preload reads, in this order.
constexpr const char* kStateKeyTables[] = {"ahg", "als", "cty", "fnm", "hgr", "npc",
                                           "rhc", "str", "unq", "zmv", "zp5"};
// National tables preloaded through CountAMSII first, then by load_name_keys.
constexpr const char* kNameCacheTables[] = {"cnm", "frm", "pnm"};
constexpr const char* kNameKeyTables[] = {"sfx", "uty", "congress", "county", "unm", "urb"};
// The order is part of the result of load_slk_keys: the position of the failing table gives the
// code.
constexpr const char* kSuiteLinkTables[] = {"sl1", "sl2", "sl9"};

// Result of the last open. It is written without a lock, so the fill must be over before other
// threads read it; served holds 1 for a prefix in the area and 0 otherwise.
struct service_area {
  char version[5] = {};
  DAYNUM expiry = -1;
  int days_left = 0;
  uint8_t served[kPrefixes] = {};
  std::atomic<int> limited{0};
};

service_area& area() {
  static service_area a;
  return a;
}

// True for four digits MMYY whose month is 01 to 12.
bool valid_version(std::string_view v) {
  if (v.size() != 4) return false;
  for (const char c : v) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  const int month = (v[0] - '0') * 10 + (v[1] - '0');
  return month >= 1 && month <= 12;
}

// Reads the data version into out (5 bytes). Returns 0 or an amsii_status_rc.
int read_version(char* out) {
  amsii_thread_context& ctx = thread_amsii_context();
  if (amsii_statement("SELECT version FROM %s", kVersionTable) < 0) return kStatusStatementFailed;
  // The statement text was left in the thread's context by amsii_statement, so no other statement
  // may be built between the two calls. The connection may be null after a failure, hence the test
  // before mysql_error.
  if (const unsigned failed = amsii_query(ctx.statement, std::strlen(ctx.statement)); failed != 0) {
    const int err = static_cast<int>(failed);
    NUVLogErr(err, "fx()", ctx.statement, ctx.connection != nullptr ? mysql_error(ctx.connection) : "no connection");
    return kStatusStatementFailed;
  }
  MYSQL_RES* result = mysql_store_result(ctx.connection);
  if (result == nullptr) {
    NUVLogErr(kStatusNoResult, "fx()", ctx.statement, mysql_error(ctx.connection));
    return kStatusNoResult;
  }
  if (mysql_num_rows(result) != 1) {
    NUVLogErr(kStatusNotOneRow, "fx()", ctx.statement, "Expecting one row");
    mysql_free_result(result);
    return kStatusNotOneRow;
  }
  MYSQL_ROW row = mysql_fetch_row(result);
  const unsigned long* lengths = mysql_fetch_lengths(result);
  // The row and its lengths belong to the result, so the text is copied before the result is
  // freed. A NULL column becomes an empty string, which valid_version refuses.
  const std::string version = (row[0] != nullptr) ? std::string(row[0], lengths[0]) : std::string();
  mysql_free_result(result);
  // The version names data files ("%v" in their paths): refuse anything but
  // four digits of a month and a year.
  if (!valid_version(version)) {
    char text[96];
    std::snprintf(text, sizeof text, "FATAL: bad USPS data version (%.16s)", version.c_str());
    NUVLogErr(kStatusBadVersion, "fx()", text, nullptr);
    return kStatusBadVersion;
  }
  // Five bytes are the four digits and the terminator; valid_version has made sure of the length.
  std::memcpy(out, version.c_str(), 5);
  return 0;
}

// Counts the rows of zp5_N and, for a loaded state, reads its ZIP range into
// the state table. Returns the count (0 for a missing table) or -1.
int count_state(int key) {
  if (amsii_statement("SELECT count(*) FROM zp5_%d", key) < 0) return -1;
  const int count = CountAMSII("fx()", nullptr);
  if (count <= 0) return count < 0 ? -1 : 0;
  // Asked only when there are rows, because min and max of an empty table are NULL.
  if (amsii_statement("SELECT min(zp5),max(zp5) FROM zp5_%d", key) < 0) return -1;
  char range[64];
  int rows = 0;
  FetchAMSII("fx()", &rows, range, sizeof range);
  if (rows != 1) return -1;
  // The two columns arrive separated by a tab, for example 501, tab, 14224. atoi stops at the tab,
  // so the first number can be read without cutting the text.
  char* tab = std::strchr(range, '\t');
  if (tab == nullptr) return -1;
  state_entry* entry = state_by_key(key);
  if (entry == nullptr) return -1;
  entry->row_count = static_cast<int16_t>(count);
  entry->zip_min = std::atoi(range);
  entry->zip_max = std::atoi(tab + 1);
  return count;
}

// True when the text of zip_prefix_states for a prefix lists the code.
bool prefix_lists_state(int prefix, const char* code) {
  // Compares whole codes between tabs, so part of a code never matches. For the last code find
  // gives npos, substr then takes the rest, and the loop ends after that comparison.
  std::string_view codes = zip_prefix_states[prefix];
  while (!codes.empty()) {
    const size_t tab = codes.find('\t');
    if (codes.substr(0, tab) == code) return true;
    if (tab == std::string_view::npos) break;
    codes.remove_prefix(tab + 1);
  }
  return false;
}

}  // namespace

// Relies on the row counts that AmsiiStatus has put into the state table; before that there is
// nothing to select by. An unloaded state has row_count -1 and is skipped whatever the threshold,
// and a state with exactly threshold rows is included.
int load_state_keys(const char* table, int threshold) {
  if (!amsii_valid_identifier(table)) return -1;
  for (const state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    if (e->row_count < 0 || e->row_count < threshold) continue;
    if (amsii_statement("LOAD INDEX INTO CACHE %s_%d", table, e->key) < 0) return -1;
    if (CountAMSII("fx()", nullptr) < 0) return -1;
  }
  return 0;
}

// The name goes into the statement as it stands, so it is checked first; a bad one returns -1
// without reaching the server.
int load_name_keys(const char* table) {
  if (!amsii_valid_identifier(table)) return -1;
  if (amsii_statement("LOAD INDEX INTO CACHE %s", table) < 0) return -1;
  return CountAMSII("fx()", nullptr) < 0 ? -1 : 0;
}

// code moves down by one after each success: if sl1 loads and sl2 fails, the result is -2.
int load_slk_keys() {
  int code = -1;
  for (const char* table : kSuiteLinkTables) {
    if (load_name_keys(table) != 0) return code;
    --code;
  }
  return 0;
}

// The steps depend on their order: the counts must be in the state table before load_state_keys
// selects by them. Order and expiry are checked last, so a refusal there comes after the state
// table and loaded_states have been filled.
int AmsiiStatus(int name_keys, int threshold) {
  service_area& a = area();
  // Read into a local buffer first, so a failed read does not touch the stored version.
  char version[5] = {};
  const int rc = read_version(version);
  if (rc != 0) return rc;
  std::memcpy(a.version, version, sizeof a.version);
  a.expiry = version_expiry_daynum(a.version);
  a.days_left = days_from_today(a.expiry);

  // A new open describes the data it opens, not those of an earlier one.
  state_table_unload();
  uint64_t loaded = 0;
  int loaded_count = 0;
  // Indexed by state key, unlike state_table, which runs in code order; the check of MP, MH and OR
  // below needs the keys.
  int16_t order_counts[kStateKeys] = {};
  for (int key = 0; key < kStateKeys; ++key) {
    const int count = count_state(key);
    if (count < 0) return kStatusStatementFailed;
    order_counts[key] = static_cast<int16_t>(count);
    if (count == 0) continue;
    // The 64-bit one is needed because keys go beyond 31: TX has key 42, and shifting a plain int
    // that far is undefined.
    loaded |= uint64_t{1} << key;
    ++loaded_count;
  }
  loaded_states = loaded;

  if (threshold != 0) {
    for (const char* table : kStateKeyTables) {
      if (load_state_keys(table, threshold) != 0) {
        NUVLogErr(-2, "fx()", "FATAL: AmsiiStatus.load_state_keys() failure", nullptr);
        return kStatusStatePreloadFailed;
      }
    }
  }
  if (name_keys != 0) {
    bool ok = true;
    for (const char* table : kNameCacheTables) {
      // Once ok is false the && skips the remaining statements, so the first failure ends the
      // preload.
      ok = ok && amsii_statement("LOAD INDEX INTO CACHE %s", table) >= 0 && CountAMSII("fx()", nullptr) >= 0;
    }
    for (const char* table : kNameKeyTables) ok = ok && load_name_keys(table) == 0;
    if (!ok) {
      NUVLogErr(-2, "fx()", "FATAL: AmsiiStatus.load_name_keys() failure", nullptr);
      return kStatusNamePreloadFailed;
    }
  }

  // The data's state keys must be this system's: MP holds few ZIPs, and MH
  // only stands in for MP and OR when both are empty.
  const int16_t mp = order_counts[kKeyMP], mh = order_counts[kKeyMH], oregon = order_counts[kKeyOR];
  // With MP at 401 the data are refused, at 400 accepted. MH at 701 is refused only while MP and
  // OR are both 0; a single OR row is enough to accept it.
  if ((mp != 0 && mp > 400) || (mp == 0 && oregon == 0 && mh > 700)) {
    NUVLogErr(-99, "fx()", "FATAL:REHASH_STATE", nullptr);
    return kStatusStateOrder;
  }

  // The day of expiry itself, 0 days left, still counts as valid.
  if (a.days_left < 0) {
    NUVLogErr(kStatusExpired, "fx()", "FATAL: USPS data has expired", nullptr);
    return kStatusExpired;
  }
  if (a.days_left == 0) {
    NUVLog("USPS data expiration TODAY", nullptr, nullptr);
  } else {
    char title[64];
    std::snprintf(title, sizeof title, "USPS data expiration in %d days", a.days_left);
    NUVLog(title, nullptr, nullptr);
  }
  return loaded_count;
}

int LoadServiceArea(const char*, int name_keys, int threshold) {
  service_area& a = area();
  // Cleared before the database is asked, so after a failed open no prefix of the earlier data is
  // served.
  std::memset(a.served, 0, sizeof a.served);
  a.limited.store(0, std::memory_order_relaxed);
  a.version[0] = '\0';
  const int loaded = AmsiiStatus(name_keys, threshold);
  if (loaded < 0) {
    // AmsiiStatus may fail after it has stored the version, for example on expired data, so it is
    // cleared again here.
    a.version[0] = '\0';
    return loaded;
  }
  if (loaded >= kCompleteServiceArea) {
    std::memset(a.served, 1, sizeof a.served);
    NUVLog("Complete USPS Service Area", nullptr, nullptr);
    return 0;
  }
  std::string title = "Limited USPS Service Area: ";
  for (const state_entry* e = state_table; e->key != STATE_KEY_END; ++e) {
    if (e->row_count < 0) continue;
    title += e->code;
    title += ' ';
    // Dividing by 1000 leaves the first two of five digits: 501 to 14224 gives prefixes 0 to 14.
    // The range also spans prefixes that belong to other states, so zip_prefix_states must list
    // the state too.
    for (int p = e->zip_min / 1000; p <= e->zip_max / 1000 && p < kPrefixes; ++p) {
      if (p >= 0 && prefix_lists_state(p, e->code)) a.served[p] = 1;
    }
  }
  std::string prefixes = "Served ZIP prefixes:";
  for (int p = 0; p < kPrefixes; ++p) {
    if (a.served[p] == 0) continue;
    char two[4];
    std::snprintf(two, sizeof two, " %02d", p);
    prefixes += two;
  }
  NUVLog(title.c_str(), prefixes.c_str(), nullptr);
  a.limited.store(1, std::memory_order_relaxed);
  return 0;
}

// Points into the stored result, so the text changes with the next open.
const char* amsii_data_version() { return area().version; }
DAYNUM amsii_expiry_daynum() { return area().expiry; }
int amsii_days_left() { return area().days_left; }
// A prefix outside 0 to 99 counts as not served, which also keeps the index inside the array.
int amsii_prefix_served(int prefix) { return (prefix >= 0 && prefix < kPrefixes) ? area().served[prefix] : 0; }
// The relaxed load gives no ordering for the other fields; readers depend on the open having
// finished before they start.
int limited_service_area() { return area().limited.load(std::memory_order_relaxed); }

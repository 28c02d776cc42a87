// The database-mode review: entries of a loaded list table, each correction
// written at once.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/log.h"
#include "listproduct/caller_text.h"
#include "listproduct/product_db.h"
#include "listproduct/product_schema.h"
#include "listproduct/review_exports.h"
#include "listproduct/review_navigation.h"
#include "listproduct/review_result.h"

namespace {

constexpr std::size_t kTextChars = kReviewTextSize - 1;
constexpr std::size_t kAddressChars = kReviewAddressSize - 1;

// The vectors marks and ovp run in parallel: a position indexes both, and ovp gives the key of the
// row to read or update. Address texts are not held but read from the table when an entry is
// shown.
struct sql_review {
  bool open = false;
  int32_t apr = 0;
  std::vector<review_mark> marks;
  std::vector<int64_t> ovp;
  std::array<int32_t, kReviewResults> counts{};
  std::string display;
};

sql_review g_sql;

int32_t fail_init(int32_t code, char* summary) {
  copy_bounded(summary, "FAILURE: orvxEnhanceSQLInit() -- SEE Orvalis.log", kTextChars);
  g_sql = sql_review{};
  return code;
}

// Reads the address of the row: the display text, or "" (logged).
std::string select_address(int64_t ovp, char* address) {
  // The column order fixes the indexes used below: 0 to 2 form the address, 3 opens the display
  // text, and 4 and 5 are added when not empty.
  const std::string select = "SELECT f5,f6,f7,f1,f3,f4 FROM " + list_table_name(g_sql.apr) +
                             " WHERE ovp=" + std::to_string(ovp);
  if (execute_project(select, true) != 0) {
    log_statement_error(-1, "select_address()", select);
    return "";
  }
  // Storing the whole result on the client makes mysql_num_rows valid at once for the single-row
  // check.
  MYSQL_RES* result = mysql_store_result(product_connection());
  if (result == nullptr) {
    log_statement_error(-2, "select_address()", select);
    return "";
  }
  MYSQL_ROW row = mysql_fetch_row(result);
  if (mysql_num_rows(result) != 1 || mysql_num_fields(result) != 6 || row == nullptr) {
    mysql_free_result(result);
    NUVLogErr(-3, "select_address()", select.c_str(), "Not single row");
    return "";
  }
  auto f = [&row](int i) { return caller_text(row[i]); };
  if (address != nullptr) copy_bounded(address, f(0) + "\r\n" + f(1) + "\r\n" + f(2), kAddressChars);
  std::string display = f(3);
  for (int i : {4, 5}) {
    if (!f(i).empty()) display += "\r\n" + f(i);
  }
  // The row points into the result, so it is freed only after the texts have been copied out.
  mysql_free_result(result);
  return display;
}

const char* step(const int32_t* result, int32_t* position, char* address, bool forward) {
  if (address != nullptr) address[0] = '\0';
  if (result == nullptr || position == nullptr) return "";
  g_sql.display.clear();
  const int32_t found = g_sql.open ? find_review_entry(g_sql.marks, *result, *position, forward) : -1;
  *position = found;
  // When the row cannot be read, the text is "" but the position is still the entry found. A
  // caller can so tell a failed read from the end of the list, where the position is -1.
  if (found >= 0) g_sql.display = select_address(g_sql.ovp[found], address);
  return g_sql.display.c_str();
}

}  // namespace

int32_t orvxEnhanceSQLInit(const int32_t* apr, const int32_t* record_count, char* summary) {
  if (summary == nullptr || apr == nullptr || record_count == nullptr) return -1;
  summary[0] = '\0';
  // Returns without fail_init, which would wipe the review that is open.
  if (g_sql.open) {
    char text[96];
    std::snprintf(text, sizeof text, "FAILURE: List (%d) already open", g_sql.apr);
    copy_bounded(summary, text, kTextChars);
    return -1;
  }
  g_sql.apr = *apr;
  const std::string table = list_table_name(*apr);
  int64_t count = 0;
  switch (query_number("orvxEnhanceSQLInit()", "SELECT COUNT(*) FROM " + table, &count)) {
    case kNumberOk: break;
    case kNumberFailed: return fail_init(-2, summary);
    default: return fail_init(-3, summary);
  }
  try {
    // Reserves rather than resizes, because rows passed over in the loop below get no element and
    // the vectors may end shorter than the count.
    g_sql.marks.reserve(count);
    g_sql.ovp.reserve(count);
  } catch (const std::bad_alloc&) {
    // Each row is counted as 16 bytes, 8 for its mark and 8 for its key, so 1000 rows report
    // 16000.
    copy_bounded(summary, "FAILURE: malloc(" + std::to_string(count * 16) + ")", kTextChars);
    g_sql = sql_review{};
    return -4;
  }
  const std::string select = "SELECT ovp,f2 FROM " + table;
  if (execute_project(select) != 0) return fail_init(-5, summary);
  // Rows are streamed from the server, so they have to be fetched to the end before the connection
  // can take another statement; the loop below does so.
  MYSQL_RES* result = mysql_use_result(product_connection());
  if (result == nullptr) return fail_init(-6, summary);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    // A row without a key or result code gets no position, so positions need not equal row numbers
    // in the table. The two push_back calls below belong together to keep marks and keys aligned.
    if (row[0] == nullptr || row[0][0] == '\0' || row[1] == nullptr || row[1][0] == '\0') continue;
    const int r = review_result(row[1]);
    g_sql.marks.push_back(r == kNotForReview ? review_mark{kNotForReview, -99} : review_mark{r, 0});
    g_sql.ovp.push_back(std::atoll(row[0]));
    if (r != kNotForReview) ++g_sql.counts[r];
  }
  mysql_free_result(result);
  g_sql.open = true;
  copy_bounded(summary, review_summary(g_sql.counts), kTextChars);
  return 0;
}

const char* orvxEnhanceSQLNext(const int32_t* result, int32_t* position, char* address) {
  return step(result, position, address, true);
}

const char* orvxEnhanceSQLPrev(const int32_t* result, int32_t* position, char* address) {
  return step(result, position, address, false);
}

int32_t orvxEnhanceSQL(const int32_t* position, const char* address1, const char* address2, const char* last_line,
                       const char* routing, const char* result_code) {
  if (!g_sql.open || position == nullptr || *position < 0 || *position >= static_cast<int32_t>(g_sql.marks.size()) ||
      g_sql.marks[*position].state == -99) {
    return -1;
  }
  review_mark& m = g_sql.marks[*position];
  if (caller_text(routing).empty()) {
    // A skip lives only in memory: the table row is unchanged, and a review opened later offers it
    // again if its result code still calls for review.
    m.state = -1;
    return 0;
  }
  const std::string update = "UPDATE " + list_table_name(g_sql.apr) + " SET f2=" +
                             sql_string(caller_text(result_code)) + ",f5=" + sql_string(caller_text(address1)) +
                             ",f6=" + sql_string(caller_text(address2)) + ",f7=" + sql_string(caller_text(last_line)) +
                             ",f8=" + sql_string(caller_text(routing)) + " WHERE ovp=" +
                             std::to_string(g_sql.ovp[*position]);
  if (execute_project(update, true) != 0) {
    log_statement_error(-1, "ERROR: orvxEnhanceSQL()", update);
    return -1;
  }
  // The key must have matched a single row. A different count is logged and reported as -2, apart
  // from the -1 of a failed statement.
  if (mysql_affected_rows(product_connection()) != 1) {
    NUVLogErr(-2, "ERROR: orvxEnhanceSQL()", update.c_str(), "not one row");
    return -2;
  }
  // Reached only after the server has reported one row, so after a failure an unhandled entry is
  // still offered by Next and Prev.
  m.state = 1;
  return 0;
}

int32_t orvxEnhanceSQLReset(void) {
  g_sql = sql_review{};
  return 0;
}

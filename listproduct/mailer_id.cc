/*
 * Keeps mailings in one MySQL table per mailer id, where a row holds a mailing's serial number
 * range, dates, status and parameters. The exported functions check the id first, then build SQL
 * text, run it on the shared product connection and turn failures into small negative codes. A
 * reservation locks the table, reads the window of live ranges, chooses a free range, inserts the
 * row and unlocks; the plain queries take no lock. The status ties the calls together: new and
 * reset mailings are 'Planned', while cancelled or aborted ones give up their range and can be
 * found for a restart.
 */
#include "listproduct/mailer_id.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "common/log.h"
#include "listproduct/caller_text.h"
#include "listproduct/product_db.h"
#include "listproduct/product_schema.h"
#include "listproduct/serial_range.h"
#include "listproduct/tracking_id.h"

namespace {

constexpr const char* kNoTableHint = "HINT: Create MID from Site Iinfo";
constexpr std::size_t kMailTabValueChars = kMailTabValueSize - 1;
// A mailing holds its range for 45 days after its mail date unless it was
// cancelled or aborted.
constexpr const char* kLive =
    "DATE_ADD(t2.mail_date, INTERVAL 45 DAY) >= CURDATE() AND t2.status NOT IN ('Cancel','Abort')";

// The columns that the front end may read or change one at a time.
constexpr std::string_view kMailTabColumns[] = {"mailer_parms", "presort_parms", "status",  "mail_id",
                                                "tracking_id",  "lastmailclass", "lists_apr", "cqr_id"};

// The null test has to come first because the id's text is examined last. Callers build the table
// name from the id only after this has passed.
bool usable_id(const char* mid) { return mid != nullptr && product_connected() && valid_mailer_id(mid); }

// Locks the table and its alias t2 for writing: 0, -1 no such table, -2.
int mid_lock(const std::string& table) {
  // Under LOCK TABLES, MySQL demands a lock for each alias a statement uses, and sequence_limit
  // reads the table under its own name and as t2 in one query. Locking just one of them would make
  // that query fail.
  const std::string statement = "LOCK TABLES " + table + " WRITE, " + table + " AS t2 WRITE";
  const int rc = execute_project(statement, true);
  if (rc == 0) return 0;
  // A missing table gets its own code and a hint, since the user can cure it by creating the
  // table.
  if (rc == static_cast<int>(kMysqlNoSuchTable)) {
    NUVLogErr(-1, "ERROR: mid_lock()", statement.c_str(), kNoTableHint);
    return -1;
  }
  log_statement_error(-2, "ERROR: mid_lock()", statement);
  return -2;
}

void mid_unlock() {
  if (execute_project("UNLOCK TABLES", true) != 0) {
    // A failed unlock is only logged, so the caller's result code still describes the work done
    // under the lock.
    log_statement_error(-99, "ERROR:orvxInsertMID.unlock()", "UNLOCK TABLES");
  }
}

// seq_start of the oldest live mailing (oldest) or seq_end of the newest;
// 0 when none is live. False when the query fails.
bool sequence_limit(const std::string& table, bool oldest, int64_t* value, unsigned* error = nullptr) {
  // The inner query picks the lowest or highest live mail_id and the outer one fetches that row's
  // serial. With live mailings 4 (101 to 200) and 6 (201 to 500), oldest gives 101 and newest
  // gives 500. Age thus means mail_id order, not mail date. With no live mailing the inner result
  // is NULL, no row matches, and IFNULL turns the empty MAX into 0.
  const std::string statement = std::string("SELECT IFNULL(MAX(") + (oldest ? "seq_start" : "seq_end") +
                                "),0) FROM " + table + " WHERE mail_id=(SELECT " + (oldest ? "MIN" : "MAX") +
                                "(t2.mail_id) FROM " + table + " AS t2 WHERE " + kLive + ")";
  return query_number("ERROR: sequence_limit()", statement, value, error, true) == kNumberOk;
}

// The caller's values of one mailing.
struct mailing {
  std::string mailer_parms;
  std::string presort_parms;
  std::string mail_date;
  int apr = 0;
  std::string class_text;
  std::string lastmailclass;
};

mailing read_mailing(const char* mailer_parms, const char* presort_parms, const char* mail_date, const int32_t* apr,
                     const char* class_text, const char* lastmailclass) {
  // A missing apr becomes -1, which orvxInsertMID refuses as out of range.
  return mailing{caller_text(mailer_parms), caller_text(presort_parms), caller_text(mail_date),
                 apr != nullptr ? *apr : -1,  caller_text(class_text),    caller_text(lastmailclass)};
}

// The given tracking id, or a new one: false when none can be had.
bool tracking_for(const mailing& m, const char* given, std::string* id) {
  // An id from the caller is used as given, cut to kTrackingIdLength; a new number is drawn only
  // when the text is null or empty.
  if (given != nullptr && given[0] != '\0') {
    *id = std::string(given).substr(0, kTrackingIdLength);
    return true;
  }
  return set_tracking_number(m.apr, m.class_text, id) == 0;
}

// Steps 4 to 7 of a reservation, under the lock; the caller unlocks.
int reserve_locked(const std::string& mid, const std::string& table, const mailing& m, int32_t mail_id,
                   int64_t required, const std::string& tracking) {
  // The lock must be held from reading the window to the insert. Otherwise two sessions could see
  // the same window and reserve the same serials.
  int64_t start = 0, end = 0;
  // Both ends must be known. A failed query leaves no reliable window, so it is reported like an
  // inconsistent one and nothing is reserved.
  if (!sequence_limit(table, true, &start) || !sequence_limit(table, false, &end)) {
    NUVLogErr(kRangeInsane, "ERROR: orvxInsertMID(window query)", table.c_str(), "no range reserved");
    return kRangeInsane;
  }
  const serial_range range = choose_serial_range(serial_limit(mid), start, end, required);
  if (range.rc != kRangeOk) {
    char detail[112];
    std::snprintf(detail, sizeof detail, "assigned_start=%lld assigned_end=%lld required=%lld",
                  static_cast<long long>(start), static_cast<long long>(end), static_cast<long long>(required));
    const char* where = range.rc == kRangeInsane    ? "ERROR: orvxInsertMID(insanity)"
                        : range.rc == kRangeTooLong ? "ERROR: orvxInsertMID(length < required)"
                                                    : "ERROR: orvxInsertMID(limit < required)";
    NUVLogErr(range.rc, where, table.c_str(), detail);
    return range.rc;
  }
  // A mail_id of 0 leaves the column out so that the table supplies the value. The column list and
  // the value list test the same flag and must stay in step.
  const bool given_id = mail_id != 0;
  const std::string insert =
      "INSERT INTO " + table + " (" + (given_id ? "mail_id," : "") +
      "lists_apr,tracking_id,create_date,mail_date,seq_start,seq_end,mailer_parms,presort_parms,status,"
      "lastmailclass) VALUES (" +
      (given_id ? std::to_string(mail_id) + "," : "") + std::to_string(m.apr) + "," + sql_string(tracking) +
      ",CURDATE()," + sql_string(m.mail_date) + "," + std::to_string(range.first) + "," +
      std::to_string(range.last) + "," + sql_string(m.mailer_parms) + "," + sql_string(m.presort_parms) +
      ",'Planned'," + sql_string(m.lastmailclass) + ")";
  if (execute_project(insert, true) != 0) {
    log_statement_error(-7, "ERROR: orvxInsertMID.mysql_query()", insert);
    return -7;
  }
  // A statement that succeeds is not enough: the reservation counts only when exactly one row went
  // in.
  if (mysql_affected_rows(product_connection()) != 1) {
    NUVLogErr(-8, "ERROR: orvxInsertMID.mysql_query()", insert.c_str(), "not one row");
    return -8;
  }
  int64_t new_id = 0;
  switch (query_number("ERROR: orvxInsertMID()", "SELECT last_insert_id()", &new_id)) {
    case kNumberOk: return 0;
    case kNumberFailed: return -9;
    case kNumberNoResult: return -10;
    default: return -11;
  }
}

// The update of orvxRestartMID and orvxUpdateMID: 0, -1 no tracking id,
// -2 statement failed; *changed the rows the server counted.
int reset_mailing(const char* where, const char* mid, const mailing& m, const int32_t* mail_id, char* tracking_id,
                  uint64_t* changed) {
  // tracking_id is both input and output: a given id is kept, an empty one is replaced by a new
  // number.
  std::string tracking;
  if (!usable_id(mid) || mail_id == nullptr || tracking_id == nullptr) {
    NUVLogErr(-1, where, mid != nullptr ? mid : "", "Mailer ID of 6 or 9 digits expected");
    return -1;
  }
  if (!tracking_for(m, tracking_id, &tracking)) {
    NUVLogErr(-1, where, mid, "set_tracking_number()");
    return -1;
  }
  // The serial range is not among the columns set, so the mailing keeps the numbers it reserved.
  // Clearing the error columns and cqr_id removes the traces of the previous run, and the status
  // goes back to 'Planned'.
  const std::string update = "UPDATE " + sql_identifier(mid) + " SET tracking_id=" + sql_string(tracking) +
                             ",mail_date=" + sql_string(m.mail_date) +
                             ",status='Planned',mailer_parms=" + sql_string(m.mailer_parms) +
                             ",presort_parms=" + sql_string(m.presort_parms) +
                             ",lastmailclass=" + sql_string(m.lastmailclass) +
                             ",error_code=NULL,error_text=NULL,cqr_id=NULL WHERE mail_id=" + std::to_string(*mail_id);
  if (execute_project(update, true) != 0) {
    log_statement_error(-2, where, update);
    return -2;
  }
  *changed = mysql_affected_rows(product_connection());
  // The id is handed back only after the update succeeded; on the earlier returns the caller's
  // text is unchanged.
  copy_bounded(tracking_id, tracking, kTrackingIdLength);
  return 0;
}

// The column name of orvxReadMailTabParms: cut at the first blank that is
// followed by another blank or by the end.
std::string_view read_column_name(std::string_view name) {
  // The name arrives in a buffer that may be padded with blanks: "status   " is cut to "status". A
  // single blank between words is kept, so "mail id" stays whole and then fails the column check.
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ' ' && (i + 1 == name.size() || name[i + 1] == ' ')) return name.substr(0, i);
  }
  return name;
}

// The comparison is exact and case-sensitive. The name goes into the SQL text unquoted, so both
// callers must pass this check before building a statement.
bool mail_tab_column(std::string_view name) {
  for (std::string_view c : kMailTabColumns) {
    if (c == name) return true;
  }
  return false;
}

}  // namespace

int32_t orvxCreateMID(const char* mid) {
  if (!usable_id(mid)) return -1;
  return execute_project(mailer_id_table_statement(mid)) == 0 ? 0 : -1;
}

int32_t orvxClearMID(const char* mid) {
  if (!usable_id(mid)) return -1;
  // IF EXISTS makes clearing a table that is not there a success.
  return execute_project("DROP TABLE IF EXISTS " + sql_identifier(mid)) == 0 ? 0 : -1;
}

int32_t orvxInsertMID(const char* mid, const char* mailer_parms, const char* presort_parms, const char* mail_date,
                      const int32_t* apr, const char* class_text, const int32_t* mail_id, const int32_t* required,
                      const char* lastmailclass, char* tracking_id) {
  // mail_id is absent from this test because null is allowed and means the same as 0.
  if (!usable_id(mid) || required == nullptr || tracking_id == nullptr) {
    NUVLogErr(-1, "ERROR: orvxInsertMID.mid_lock()", mid != nullptr ? mid : "", "Mailer ID of 6 or 9 digits expected");
    return -1;
  }
  const mailing m = read_mailing(mailer_parms, presort_parms, mail_date, apr, class_text, lastmailclass);
  // Checked before the lock is taken, so this return has nothing to release.
  if (m.apr < 0 || m.apr > kTrackingIdLargestApr) {
    NUVLogErr(-2, "ERROR: orvxInsertMID()", mid, "apr outside 0 to 999999");
    return -2;
  }
  const std::string table = sql_identifier(mid);
  if (mid_lock(table) != 0) {
    NUVLogErr(-1, "ERROR: orvxInsertMID.mid_lock()", mid, nullptr);
    return -1;
  }
  std::string tracking;
  // From here to mid_unlock there is no return; failures travel in rc, so the lock is released on
  // each of these paths.
  int rc = tracking_for(m, tracking_id, &tracking) ? 0 : -2;
  if (rc == 0) rc = reserve_locked(mid, table, m, mail_id != nullptr ? *mail_id : 0, *required, tracking);
  mid_unlock();
  // The caller receives the tracking id only when the reservation succeeded.
  if (rc == 0) copy_bounded(tracking_id, tracking, kTrackingIdLength);
  return rc;
}

int32_t orvxRangeMID(const char* mid) {
  if (!usable_id(mid)) return -1;
  const std::string table = sql_identifier(mid);
  int64_t start = 0, end = 0;
  unsigned error = 0;
  // The second query runs only if the first succeeded, so error belongs to the query that failed.
  if (!sequence_limit(table, true, &start, &error) || !sequence_limit(table, false, &end, &error)) {
    if (error == kMysqlNoSuchTable) {
      NUVLogErr(-1, "ERROR: orvxRangeMID()", mid, kNoTableHint);
      return -1;
    }
    return -2;  // the window is unknown: no free count is given
  }
  const int64_t free = free_serials(serial_limit(mid), start, end);
  // A negative count means that the window contradicts itself; it is logged and then passed on to
  // the caller as the result.
  if (free < 0) NUVLogErr(-4, "ERROR: orvxRangeMID(assigned_start/assigned_end insanity)", mid, nullptr);
  return static_cast<int32_t>(free);
}

int32_t orvxRowcountMID(const char* mid, int32_t mail_id) {
  if (!usable_id(mid)) return -1;
  std::string statement = "SELECT COUNT(*) FROM " + sql_identifier(mid);
  // A mail_id of 0 counts all mailings in the table.
  if (mail_id != 0) statement += " WHERE mail_id=" + std::to_string(mail_id);
  int64_t count = 0;
  unsigned error = 0;
  switch (query_number("ERROR: orvxRowcountMID()", statement, &count, &error, true)) {
    case kNumberOk: return static_cast<int32_t>(count);
    // A missing table is told apart from other failures, so the caller can see that the table has
    // yet to be created.
    case kNumberFailed: return error == kMysqlNoSuchTable ? -1 : -2;
    default: return -3;
  }
}

int32_t orvxFindRestart(const char* mid, const int32_t* apr) {
  if (!usable_id(mid) || apr == nullptr) return -1;
  // Finds the highest mail_id of this list that was aborted or cancelled, or 0 when there is none.
  // DATEDIFF compares calendar days: a mailing created on the 1st is still found on the 3rd but
  // not on the 4th.
  const std::string statement = "SELECT IFNULL(MAX(mail_id),0) FROM " + sql_identifier(mid) +
                                " WHERE lists_apr=" + std::to_string(*apr) +
                                " AND status IN ('Abort','Cancel') AND DATEDIFF(CURDATE(),create_date) <= 2";
  int64_t found = 0;
  switch (query_number("ERROR: orvxFindRestart()", statement, &found)) {
    case kNumberOk: return static_cast<int32_t>(found);
    case kNumberFailed: return -1;
    default: return -2;
  }
}

int32_t orvxRestartMID(const char* mid, const char* mailer_parms, const char* presort_parms, const char* mail_date,
                       const int32_t* apr, const char* class_text, const int32_t* mail_id, const char* lastmailclass,
                       char* tracking_id) {
  uint64_t changed = 0;
  const int rc = reset_mailing("ERROR: orvxRestartMID.set_tracking_number()", mid,
                               read_mailing(mailer_parms, presort_parms, mail_date, apr, class_text, lastmailclass),
                               mail_id, tracking_id, &changed);
  // A restart must hit exactly one row; a mail_id that matches none ends here with -3.
  if (rc == 0 && changed != 1) {
    NUVLogErr(-3, "ERROR: orvxRestartMID()", mid, "mysql_affected_rows() != 1");
    return -3;
  }
  return rc;
}

int32_t orvxUpdateMID(const char* mid, const char* mailer_parms, const char* presort_parms, const char* mail_date,
                      const int32_t* apr, const char* class_text, const int32_t* mail_id, const char* lastmailclass,
                      char* tracking_id) {
  uint64_t changed = 0;
  const int rc = reset_mailing("ERROR: orvxUpdateMID.set_tracking_number()", mid,
                               read_mailing(mailer_parms, presort_parms, mail_date, apr, class_text, lastmailclass),
                               mail_id, tracking_id, &changed);
  // Unlike orvxRestartMID, a count of 0 is accepted. By default MySQL counts only rows whose
  // values changed, so repeating an update with the same values can give 0.
  return rc == 0 && changed == static_cast<uint64_t>(-1) ? -3 : rc;  // -3 only when the server gave no count
}

// column_value carries the column name in and the value or an error text out. Only a null buffer
// returns without a text, as there is nowhere to write it.
int32_t orvxReadMailTabParms(const char* mid, char* column_value, int32_t mail_id) {
  if (column_value == nullptr) return -7;
  // The name is copied out first because the same buffer is overwritten below.
  const std::string column(read_column_name(column_value));
  if (!usable_id(mid) || !mail_tab_column(column)) {
    NUVLogErr(-7, "ERROR: orvxReadMailtabParms() unknown or not existing column name given", column.c_str(),
              mid != nullptr ? mid : "");
    copy_bounded(column_value, "ERROR: Wrong parameters given! (-7)", kMailTabValueChars);
    return -7;
  }
  const std::string select = "SELECT " + column + " FROM " + sql_identifier(mid) +
                             " WHERE mail_id=" + std::to_string(mail_id);
  if (execute_project(select) != 0) {
    copy_bounded(column_value, "ERROR: orvxReadPresortParms.mysql_query(-8)", kMailTabValueChars);
    return -8;
  }
  // The stored result belongs to this function, so each return after this point has to free it
  // first.
  MYSQL_RES* result = mysql_store_result(product_connection());
  if (result == nullptr) {
    copy_bounded(column_value, "ERROR: orvxReadMailtabParms().mysql_store_result(-9)", kMailTabValueChars);
    return -9;
  }
  MYSQL_ROW row = mysql_fetch_row(result);
  // The statement worked but no mailing has this mail_id.
  if (row == nullptr) {
    mysql_free_result(result);
    copy_bounded(column_value, "ERROR: orvxReadMailtabParms() (-10)", kMailTabValueChars);
    return -10;
  }
  // The length comes from the server, so a value with embedded NUL bytes is not cut short when it
  // is read. A NULL column gives an empty text. The copy must precede the free, which releases the
  // memory behind row.
  const unsigned long* lengths = mysql_fetch_lengths(result);
  copy_bounded(column_value, row[0] != nullptr ? std::string_view(row[0], lengths[0]) : "", kMailTabValueChars);
  mysql_free_result(result);
  return 0;
}

int32_t orvxChangeMailTabParms(const char* mid, const char* column, const char* value, int32_t mail_id) {
  // The name is compared as it stands, without the blank trimming of orvxReadMailTabParms, so a
  // padded name is refused with -7.
  if (!usable_id(mid) || column == nullptr || !mail_tab_column(column)) return -7;
  const std::string table = sql_identifier(mid);
  // Both lock failures, missing table or other error, are reported as -8 here.
  if (mid_lock(table) != 0) return -8;
  const std::string update = "UPDATE " + table + " SET " + column + "=" + sql_string(caller_text(value)) +
                             " WHERE mail_id=" + std::to_string(mail_id);
  // The result is taken before the unlock, which runs a statement of its own. It tells whether the
  // update ran, not whether a row had this mail_id.
  const int rc = execute_project(update) == 0 ? 0 : -8;
  mid_unlock();
  return rc;
}

int32_t orvxStartPostalOne(const char* mid, const char* tracking_id) {
  if (!usable_id(mid)) return -1;
  // The mailing is looked up by tracking id instead of mail_id, so the id has to be unique in the
  // table for the row count below to be 1.
  const std::string update = "UPDATE " + sql_identifier(mid) + " SET status='FAS' WHERE tracking_id=" +
                             sql_string(caller_text(tracking_id));
  if (execute_project(update) != 0) return -1;
  // With MySQL's default counting, a mailing that already has status 'FAS' is not counted as
  // changed, so a repeated call gives -2 just as an unknown tracking id does.
  if (mysql_affected_rows(product_connection()) != 1) {
    NUVLogErr(-2, "ERROR: orvxStartPostalOne()", update.c_str(), "mysql_affected_rows() != 1");
    return -2;
  }
  return 0;
}

const char* orvxAssignMID(const char* mid, const char*, const char*, const char*, const char*) {
  // Taking the lock and releasing it at once shows that the table exists and can be locked. No row
  // is read or written, and only the mailer id is used. The unlock is needed because the lock
  // would otherwise stay with the shared connection.
  if (!usable_id(mid) || mid_lock(sql_identifier(mid)) != 0) return "ERROR: orvxInsertMID.mid_lock(-1)";
  mid_unlock();
  return "";
}

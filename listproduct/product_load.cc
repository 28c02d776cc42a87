/*
 * Brings a coded CSV file into its own MySQL table and then records it in the catalogue table
 * lists. load_csv makes the table, has count_list_records check the file, lets the server read it
 * with LOAD DATA, and compares the server's figures with the counted records. The catalogue row
 * comes last, so a list whose records were refused does not appear there. An empty file passes
 * these checks as a list of 0 records.
 */
#include "listproduct/product_load.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/log.h"
#include "common/paths.h"
#include "listproduct/list_record_fields.h"
#include "listproduct/product_db.h"
#include "listproduct/product_load_rule.h"
#include "listproduct/progress_hook.h"
#include "listproduct/product_schema.h"
#include "lists/csv_reader.h"
#include "platform/file.h"

namespace {

constexpr const char* kWhere = "ERROR: load_csv()";
constexpr int kFixedColumns = 15;

int fail(int code, const std::string& statement, const char* why) {
  NUVLogErr(code, kWhere, statement.c_str(), why);
  return code;
}

// The column list that a file of `columns` columns fills.
std::string load_columns(int columns) {
  // Below 15 columns the names are simply numbered: 3 columns give "f1,f2,f3", and the table's
  // other columns are not named in the load.
  if (columns >= kFixedColumns) return list_column_names(list_extra_columns(columns));
  std::string names;
  for (int i = 1; i <= columns; ++i) names += (i > 1 ? ",f" : "f") + std::to_string(i);
  return names;
}

}  // namespace

int64_t count_list_records(const std::string& path, int columns, std::string* why) {
  std::FILE* in = platform::open_file(path.c_str(), "rb");
  if (in == nullptr) {
    *why = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  csv_store store;
  int64_t records = 0;
  int rc = 0;
  while ((rc = fscan_csv(in, store, ',', '"', kLongestListRecord)) != kCsvEof) {
    // A record that was read gives its number of fields, and the end of the file has already ended
    // the loop, so a negative value here means invalid CSV. Messages count from 1: if the second
    // record has 16 fields, the text is "record 2 has 16 columns, not 15".
    if (rc < 0 || rc != columns) {
      *why = rc < 0 ? "record " + std::to_string(records + 1) + " is not valid CSV"
                    : "record " + std::to_string(records + 1) + " has " + std::to_string(rc) +
                          " columns, not " + std::to_string(columns);
      std::fclose(in);
      return -1;
    }
    ++records;
  }
  // A read error can look like the end of the file to the loop, so it is checked before the count
  // is believed.
  const bool read_error = std::ferror(in) != 0;
  std::fclose(in);
  if (read_error) {
    *why = "read error in " + path;
    return -1;
  }
  return records;
}

int first_record_columns(const std::string& path) {
  std::FILE* in = platform::open_file(path.c_str(), "rb");
  if (in == nullptr) return -1;
  csv_store store;
  const int rc = fscan_csv(in, store, ',', '"', kLongestListRecord);
  std::fclose(in);
  // An empty file, an invalid first record and an unopenable file all end as -1.
  return rc > 0 ? rc : -1;
}

int64_t load_csv(const list_catalogue_entry& entry, const std::string& original_path, int columns) {
  const std::string table = list_table_name(entry.apr);
  const std::string create = list_table_statement(entry.apr, list_extra_columns(columns));
  // The table is made before the file is looked at, so a refused file still leaves an empty table
  // behind.
  if (columns < 1 || execute_project(create) != 0) return fail(kLoadTableFailed, create, "create table");

  const std::string path = nuv_map_path(original_path);
  std::string why;
  const int64_t records = count_list_records(path, columns, &why);
  if (records < 0) return fail(kLoadRecordsFailed, path, why.c_str());
  int64_t held = 0;
  // This must come before the load: the clean-up further down deletes all rows of the table, and
  // would take the records of an earlier load with it.
  if (query_number(kWhere, "SELECT COUNT(*) FROM " + table, &held) != kNumberOk) {
    return fail(kLoadRecordsFailed, table, "count before the load");
  }
  if (held != 0) return fail(kLoadRecordsFailed, table, "the list table already holds records");

  report_list_progress(0, records);
  // No escape character: a backslash in a record is data, and a doubled
  // double quote inside a quoted field is one double quote.
  const std::string load = "LOAD DATA LOCAL INFILE " + sql_string(path) + " INTO TABLE " + table +
                           " CHARACTER SET latin1 FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
                           "ESCAPED BY '' LINES TERMINATED BY '\\r\\n' (" +
                           load_columns(columns) + ")";
  int rc = 0;
  uint64_t loaded = 0;
  unsigned warnings = 0;
  {
    // The rule compares names exactly, so this has to be the same mapped path that stands in the
    // statement. The block ends the permission as soon as the load is over.
    admitted_load_file admitted(path);
    rc = execute_project(load);
    if (rc == 0) {
      // Both figures describe the latest statement, so they are read before the COUNT query below
      // replaces them.
      loaded = mysql_affected_rows(product_connection());
      warnings = mysql_warning_count(product_connection());
    }
  }
  int64_t in_table = -1;
  if (rc == 0 && query_number(kWhere, "SELECT COUNT(*) FROM " + table, &in_table) != kNumberOk) in_table = -1;
  // With LOCAL the server turns many data errors into warnings and carries on, so success of the
  // statement alone proves little. in_table stays -1 when the load or the count failed, which can
  // never equal records.
  if (rc != 0 || loaded != static_cast<uint64_t>(records) || warnings != 0 || in_table != records) {
    char text[160];
    std::snprintf(text, sizeof text, "records=%lld loaded=%llu warnings=%u in_table=%lld: table emptied",
                  static_cast<long long>(records), static_cast<unsigned long long>(loaded), warnings,
                  static_cast<long long>(in_table));
    NUVLogErr(kLoadRecordsFailed, kWhere, load.c_str(), text);
    (void)execute_project("DELETE FROM " + table);  // a failure is logged by execute_project
    return kLoadRecordsFailed;
  }
  report_list_progress(records, records);

  const std::string insert =
      "INSERT INTO lists (apr,oid,ov_key,broker_owner,count,svcs,date,name,ps3553,psr) VALUES (" +
      std::to_string(entry.apr) + "," + std::to_string(entry.oid) + "," + std::to_string(entry.ov_key) + "," +
      std::to_string(entry.broker_owner) + "," + std::to_string(records) + "," + std::to_string(entry.svcs) +
      ",NOW()," + sql_string(entry.name) + "," + sql_string(entry.ps3553) + "," + sql_string(entry.psr) + ")";
  if (execute_project(insert) != 0) return fail(kLoadCatalogueFailed, insert, "catalogue row");
  return records;
}

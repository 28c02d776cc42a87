/*
 * Turns a list file into tables of the project database, either by reading records through the
 * file description or by taking lines that already hold the column values. Both routes work on the
 * streams and descriptions shared through lists(), create the tables first, insert record by
 * record, and finish a new list with its lists row and indexes. NUVImport expects the file
 * description to be loaded beforehand, while NUVImportNatural loads the one stored beside its
 * input. A local fail handler in each undoes a new list and closes the streams.
 */
#include "lists/list_import.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/log.h"
#include "lists/description_exports.h"
#include "lists/description_file.h"
#include "lists/list_context.h"
#include "lists/list_files.h"
#include "lists/list_tables.h"
#include "lists/natural_line.h"
#include "lists/progress_bar.h"
#include "lists/project_db.h"
#include "lists/stage_row.h"

namespace {

constexpr int kDpvColumn = 41;  // 0-based: the last stage column

// The range arguments of a run, read once from their pointers.
struct record_range {
  long first = 1;  // 1-based
  long limit = 0;  // 0 or less: no limit
  long nth = 0;
  // The limit counts records read, including skipped ones and a header line: first 3, limit 8 and
  // nth 2 read records 1 to 8 and take 4, 6 and 8.
  bool more(long read) const { return limit <= 0 || read < limit; }
  // Record number r (0-based) is skipped.
  bool skips(long r) const { return r + 1 < first || (nth > 0 && (r + 1) % nth != 0); }
};

// A null pointer leaves the default of its field, and a first of 0 or less counts as 1.
record_range range_of(const int32_t* first, const int32_t* limit, const int32_t* nth) {
  record_range r;
  if (first != nullptr && *first > 0) r.first = *first;
  if (limit != nullptr) r.limit = *limit;
  if (nth != nullptr) r.nth = *nth;
  return r;
}

// Also runs on failure paths, where the error code is already chosen, so the results of closing
// are dropped.
void close_streams() {
  (void)ImpClose();
  (void)udf_close();
}

// With only_when_empty, a more exact text already in the message buffer is kept. The code is
// passed through so that callers can return the call itself.
int report_failure(int code, const char* where, bool only_when_empty) {
  lists_context& c = lists();
  if (!only_when_empty || c.msg.used == 0) nuv_print(c.msg, "^", "ERROR: %s See Log %s", where, nuv_log_path());
  return code;
}

// The statement that stores the values of one natural line as one row.
// An empty dpv is NULL (the natural export writes NULL as empty).
std::string natural_insert(const char* table, long line, const std::vector<std::string>& values, bool stage) {
  std::string sql = std::string("INSERT INTO ") + table + " VALUES (";
  for (size_t i = 0; i < values.size(); ++i) {
    std::string one;
    // Only the stage table's dpv gets NULL; an empty value in another column stays an empty
    // string.
    if (stage && static_cast<int>(i) == kDpvColumn && values[i].empty()) {
      one = ",NULL";
    } else {
      sql_quote(one, values[i], line, table);
    }
    // Each piece begins with a comma, so the first is appended from position 1: the values 1 and a
    // give VALUES ('1','a').
    sql.append(one, i == 0 ? 1 : 0, std::string::npos);
  }
  sql += ")";
  return sql;
}

bool values_fit_attributes(const std::vector<std::string>& values) {
  // Value 0 is not measured: a line has one value more than there are user-defined fields, and the
  // fields start at index 1.
  for (size_t i = 1; i < values.size(); ++i) {
    if (values[i].size() > static_cast<size_t>(kUdfValueSize - 1)) return false;
  }
  return true;
}

// Creates the tables of a new list, refusing first what would not fit
// (name, stored description, user-defined field names), so that a refused
// list writes nothing. Returns 0 with *n set; stage_code when the name, the
// description or the stage table fails; -4 for the field names or the
// attribute table (*n is then set when the stage table exists).
int create_new_list(const char* where, const char* name, const std::string& stored, const imp_def& desc, int stage_code,
                    long* n) {
  *n = 0;
  if (!list_row_fits(name != nullptr ? name : "", stored)) {
    NUVLogErr(stage_code, where, "list name over 25 characters or description over 8192", name);
    return stage_code;
  }
  if (desc.udf_count > 0 && !udf_names_usable(desc)) return -4;
  const long created = CreateListTable();
  // The number is handed out before the attribute table is tried, so that the caller can drop the
  // stage table if that step fails.
  if (created < 0) return stage_code;
  *n = created;
  return desc.udf_count > 0 && create_attribute_table(created, desc) != 0 ? -4 : 0;
}

}  // namespace

int NUVImport(int32_t* list, const char* name, int32_t* /*stats*/, const char* dir, const char* file, const char* ext,
              const char* mode, int32_t* first, int32_t* limit, int32_t* nth, const void*, const void*, const void*) {
  lists_context& c = lists();
  const bool add = mode != nullptr && std::strstr(mode, "Add") != nullptr;
  const std::string path = list_path(dir != nullptr ? dir : "", file != nullptr ? file : "", ext != nullptr ? ext : "");
  int32_t count = 0;
  // The counting pass supplies the total for the progress bar. Bad delimited records found by it
  // also end the run here, before a table exists.
  if (ImpOpen(path.c_str(), 1, &count, nullptr) != 0) return report_failure(-1, "Import()", false);
  record_range range = range_of(first, limit, nth);
  // The header is record 1 of the input, so the range moves past it and the caller sees the new
  // start. A start of 2 or more already skips it.
  if (!c.delimited_header.empty() && range.first == 1) {
    range.first = 2;
    if (first != nullptr) *first = 2;
  }
  const imp_def& desc = c.file_desc;
  const bool udfs = desc.udf_count > 0;
  // Has to follow ImpOpen, which is what fills delimited_header.
  const std::string stored = stored_description(desc.text, c.delimited_header);
  long n = list != nullptr ? *list : 0;
  long key = 1;
  // Once a new list's tables exist, every failure drops them again.
  bool created = false;
  // Captures by reference, so it sees n and created as they are when the failure happens. In Add
  // mode created stays false and the existing list is not dropped.
  auto fail = [&](int code) {
    if (created) (void)DropList(n);
    close_streams();
    return report_failure(code, "Import()", code == -5);
  };
  if (add) {
    if (GetNextApk(n, &key) != 0) return fail(-2);
    if (key < 1) key = 1;
  } else {
    const int rc = create_new_list("Import()", name, stored, desc, -3, &n);
    // Set before rc is tested: a failed attribute table gives -4 with n already set, and fail must
    // then drop the stage table.
    created = n > 0;
    if (created && list != nullptr) *list = static_cast<int32_t>(n);
    if (rc != 0) return fail(rc);
  }
  const long interval = progress_interval(count);
  long read = 0, skipped = 0, imported = 0;
  for (uint32_t r = 0; range.more(read); ++r) {
    const int got = read_address_record(r, true);
    if (got == -9999) break;
    if (got != 0) return fail(-5);
    ++read;
    if (read % interval == 0) step_progress_bar(read, count);
    // Skipped records have been read and normalised by now, so a malformed one fails the import
    // too.
    if (range.skips(r)) {
      ++skipped;
      continue;
    }
    // Has to come before stage_insert, which takes its values from the same record.
    split_barcode(c.record);
    // The attribute row and the stage row get the same key, which ties them together.
    if (udfs && ExecuteProject(attribute_insert(n, key, c.record, desc).c_str(), false) != 0) return fail(-5);
    if (ExecuteProject(stage_insert(n, key, c.record).c_str(), false) != 0) return fail(-5);
    // Advances only for stored records, so skipping leaves no gaps: records 4, 6 and 8 of a new
    // list get keys 1, 2 and 3.
    ++key;
    ++imported;
  }
  if (add) {
    if (UpdateListStats(n) != 0) return fail(-6);
  } else {
    if (insert_list_row(n, mode, name, range.first, imported, stored) != 0) return fail(-7);
    if (create_stage_indexes(n) != 0) return fail(-8);
    if (udfs && create_attribute_indexes(n, desc) != 0) return fail(-9);
  }
  close_streams();
  nuv_print(c.msg, "^", "Imported=%ld Skipped=%ld", imported, skipped);
  return 0;
}

int NUVImportNatural(int32_t* list, const char* name, const char* dir, const char* file, const char* ext,
                     const char* mode, int32_t* first, int32_t* limit, int32_t* nth) {
  lists_context& c = lists();
  const std::string path = list_path(dir != nullptr ? dir : "", file != nullptr ? file : "", ext != nullptr ? ext : "");
  // The stored description beside the list; a missing one leaves an empty
  // description (no user-defined fields).
  std::string stored;
  (void)read_description_text((path + ".ztd").c_str(), stored, "ImportNatural()");
  (void)NUVLoadListDescription(stored.c_str());
  // A copy, so a later change of the shared list description does not reach this run.
  const imp_def desc = c.list_desc;
  const bool udfs = desc.udf_count > 0;
  if (ImpOpen(path.c_str(), 0, nullptr, nullptr) != 0) return report_failure(-1, "ImportNatural()", false);
  if (udfs && udf_open((path + ".udf").c_str(), 0) != 0) {
    close_streams();
    return report_failure(-1, "ImportNatural()", false);
  }
  long n = 0;
  bool created = false;
  auto fail = [&](int code) {
    if (created) (void)DropList(n);
    close_streams();
    return report_failure(code, "ImportNatural()", false);
  };
  const int rc = create_new_list("ImportNatural()", name, stored, desc, -2, &n);
  created = n > 0;
  if (created && list != nullptr) *list = static_cast<int32_t>(n);
  if (rc != 0) return fail(rc);
  const record_range range = range_of(first, limit, nth);
  const std::string stage = "stgi" + std::to_string(n);
  const std::string attributes = "atrb" + std::to_string(n);
  long read = 0, skipped = 0, stage_rows = 0, attribute_rows = 0;
  std::string line, udf_line;
  std::vector<std::string> values;
  for (uint32_t r = 0; range.more(read); ++r) {
    const int got = read_natural(r, line);
    if (got == -9999) break;
    if (got < 0) return fail(-4);
    // Read for skipped records as well, so that line r of both files stays paired. A .udf file
    // that ends early is a failure, because -9999 is below 0.
    if (udfs && read_natural_udf(r, udf_line) < 0) return fail(-4);
    ++read;
    if (range.skips(r)) {
      ++skipped;
      continue;
    }
    if (!parse_natural_line(line, kStageColumns, values)) {
      NUVLogErr(-4, "ImportNatural()", "line not of the natural form", std::to_string(r + 1).c_str());
      return fail(-4);
    }
    // The key is taken from the line itself; r + 1 is only passed on to sql_quote as the line
    // number.
    if (ExecuteProject(natural_insert(stage.c_str(), r + 1, values, true).c_str(), false) != 0) return fail(-4);
    ++stage_rows;
    if (!udfs) continue;
    // Reuses values, which is possible because the stage row is already stored.
    if (!parse_natural_line(udf_line, desc.udf_count + 1, values) || !values_fit_attributes(values)) {
      NUVLogErr(-4, "ImportNatural()", "user-defined field line not of the natural form",
                std::to_string(r + 1).c_str());
      return fail(-4);
    }
    if (ExecuteProject(natural_insert(attributes.c_str(), r + 1, values, false).c_str(), false) != 0) return fail(-4);
    ++attribute_rows;
  }
  // Written after the rows because it carries their final number.
  if (insert_list_row(n, mode, name, range.first, stage_rows, stored) != 0) return fail(-6);
  if (create_stage_indexes(n) != 0) return fail(-7);
  if (udfs && create_attribute_indexes(n, desc) != 0) return fail(-8);
  close_streams();
  nuv_print(c.msg, "^", "Inserted Stage=%ld Attribute=%ld Skipped=%ld", stage_rows, attribute_rows, skipped);
  return 0;
}

NUV_EXPORT_UNDERSCORE(NUVImport)
NUV_EXPORT_UNDERSCORE(NUVImportNatural)

/*
 * Writes the rows of a stored list to files, one row at a time from an open cursor. NUVExport
 * opens the cursor and the outputs, prepares the attribute query and hands each fetched row to
 * directed_export or natural_export. The directed path loads the row into the shared address
 * record, adds DPV, pave and user-defined values and writes it through the file description; the
 * natural path writes the stored columns as a natural line. User-defined values come over a second
 * connection while the cursor streams on the first. A negative result from a row ends the run.
 */
#include "lists/list_export.h"

#include <mysql.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "lists/export_cursor.h"
#include "lists/export_record.h"
#include "lists/field_ids.h"
#include "lists/list_context.h"
#include "lists/list_files.h"
#include "lists/list_tables.h"
#include "lists/natural_line.h"
#include "lists/progress_bar.h"
#include "lists/project_db.h"
#include "lists/record_results.h"
#include "platform/file.h"

namespace {

// Results of a row that raised no error; a negative value in their place is the code NUVExport
// returns.
enum row_outcome { kExported = 0, kSkipped = 1, kException = 2, kEnd = 3 };
constexpr int kDpvColumn = 41;
constexpr uint8_t kResetDpv = 255;

struct export_run {
  long first = 0, last = 0, nth = 0;
  bool coded = false;
  // The attribute query: the user-defined fields it reads and where each
  // value goes (index into the record's udf slots).
  std::string attribute_select;
  std::vector<int> attribute_slot;
  std::string natural;  // the line being written
};

// Range test of a row key.
int range_outcome(const export_run& run, long apk) {
  // With first 10, last 20 and nth 5, key 11 is skipped, 15 is in range and 21 ends the export. A
  // last or nth of 0 sets no such limit.
  if (run.last > 0 && apk > run.last) return kEnd;
  if (apk < run.first || (run.nth > 0 && apk % run.nth != 0)) return kSkipped;
  return -1;  // in range
}

// The attribute values of apk, in the order of the attribute query, read on
// the second connection (the main one is streaming rows). Values are taken
// as stored, so a TAB inside one stays in that value. false when there is
// not exactly one row (logged).
bool get_atrb(const export_run& run, const char* apk, std::vector<std::string>& values) {
  values.clear();
  MYSQL* conn = project_second_connection();
  const std::string sql = run.attribute_select + apk;
  if (conn == nullptr || mysql_query(conn, sql.c_str()) != 0) {
    NUVLogErr(conn != nullptr ? int(mysql_errno(conn)) : -2, "get_atrb()", sql.c_str(),
              conn != nullptr ? mysql_error(conn) : "not connected");
    return false;
  }
  // Storing the whole result makes the row count valid before any fetch and leaves the connection
  // free for the next row's query.
  MYSQL_RES* res = mysql_store_result(conn);
  if (res == nullptr) {
    NUVLogErr(-2, "get_atrb()", sql.c_str(), "no result");
    return false;
  }
  const bool one = mysql_num_rows(res) == 1;
  if (!one) {
    NUVLogErr(-2, "get_atrb()", "Multiple rows using ...", sql.c_str());
  } else {
    MYSQL_ROW row = mysql_fetch_row(res);
    // The lengths belong to the row just fetched and keep a NUL inside a value. A NULL column
    // becomes an empty string, so later values keep their position.
    const unsigned long* lengths = mysql_fetch_lengths(res);
    for (unsigned i = 0; i < mysql_num_fields(res); ++i) {
      values.emplace_back(row[i] != nullptr ? row[i] : "", row[i] != nullptr ? lengths[i] : 0);
    }
  }
  mysql_free_result(res);
  return one;
}

// The attribute query of a list: every user-defined field of the list
// description (natural), or those of the file description that the list
// holds (directed).
void prepare_attribute_query(export_run& run, long list, bool natural) {
  const lists_context& c = lists();
  const imp_def& def = natural ? c.list_desc : c.file_desc;
  std::string columns;
  for (int k = 0; k < def.udf_count; ++k) {
    // With fields A, B and C of which the list lacks B, the query reads A and C and attribute_slot
    // holds 0 and 2, so C's value still lands in slot 2.
    if (!natural && !def.udf_available[k]) continue;
    columns += (columns.empty() ? "" : ",") + quote_identifier(def.udf_name[k]);
    run.attribute_slot.push_back(k);
  }
  // With no columns the query stays empty, which tells the row functions to skip get_atrb.
  // Otherwise it ends at the equals sign and get_atrb appends the key.
  if (!columns.empty())
    run.attribute_select = "SELECT " + columns + " FROM atrb" + std::to_string(list) + " WHERE apk = ";
}

int directed_export(export_run& run, const stage_row& row) {
  lists_context& c = lists();
  const long apk = std::strtol(row[0], nullptr, 10);
  if (const int outcome = range_outcome(run, apk); outcome >= 0) return outcome;
  // A coded export overrides the level stored with the row; the level then steers the loading, the
  // pave fields and prepare_export_record.
  const int level = run.coded ? 4 : stage_result_level(row[37]);
  address_record& r = c.record;
  load_stage_row(row, level, r);
  if (c.file_desc.dpv_count != 0) {
    const char* dpv = row[kDpvColumn];
    const unsigned value = dpv != nullptr ? unsigned(std::strtoul(dpv, nullptr, 10)) : kResetDpv;
    // A missing value counts as reset too. Either one stops the whole export, not just this row.
    if (value == kResetDpv) {
      nuv_print(c.msg, "^", "ERROR: Fatal error exporting a reset DPV");
      return -1;
    }
    fill_dpv_fields(r, std::strchr(r.field[39], '$') != nullptr, r.field[kIdCassAddressType - 1][0],
                    r.field[kIdCassState - 1], uint8_t(value));
  }
  if (c.file_desc.pave_count != 0 && level >= 3) {
    const std::string oel = r.field[kIdOelSequence - 1];
    // Cuts a part by position and leaves it empty when the text ends before it. A text of 16
    // characters fills 356 and 331, gives 340 its last two characters and leaves 341 and 357
    // empty.
    auto take = [&](int id, size_t from, size_t n) {
      const std::string v = oel.size() > from ? oel.substr(from, n) : "";
      std::snprintf(c.pave[id - kIdFirstPave], kPaveValueSize, "%s", v.c_str());
    };
    // The OEL Sequence's parts: presorted sequence number (356), container
    // or tray group (331), group or package id (340), package sequence
    // number (341), the OEL and field 357.
    take(356, 0, 7);
    take(331, 8, 5);
    take(340, 14, 3);
    take(341, 18, 4);
    const size_t at = oel.find("OEL=");
    // The OEL is found by its tag and runs to the end of the text; without the tag the start is
    // set to the text's length, which yields an empty value.
    take(kIdPaveOel, at != std::string::npos ? at + 4 : oel.size(), std::string::npos);
    take(357, 38, 65);
  }
  if (!run.attribute_select.empty()) {
    std::vector<std::string> values;
    if (!get_atrb(run, row[0], values)) return -2;
    for (size_t i = 0; i < run.attribute_slot.size() && i < values.size(); ++i) {
      std::snprintf(r.udf[run.attribute_slot[i]], kUdfValueSize, "%s", values[i].c_str());
    }
  }
  prepare_export_record(level);
  std::string out;
  // A failed write clears out, so empty text here means the run cannot go on. A refused record
  // that left its text is kept as an exception and the run continues.
  if (write_address_record(out) == 0) return kExported;
  if (out.empty()) return -3;
  (void)write_exception(out);
  return kException;
}

int natural_export(export_run& run, const stage_row& row) {
  lists_context& c = lists();
  const long apk = std::strtol(row[0], nullptr, 10);
  if (const int outcome = range_outcome(run, apk); outcome >= 0) return outcome;
  run.natural.clear();
  append_natural_line(run.natural, row, kStageColumns, apk);
  if (std::fwrite(run.natural.data(), 1, run.natural.size(), c.auto_fp) != run.natural.size()) {
    NUVLogErr(errno, "natural_export()", "FATAL: fputs(auto_fp)", std::strerror(errno));
    nuv_print(c.msg, "^", "FATAL: fputs(auto_fp)");
    return -1;
  }
  if (run.attribute_select.empty()) return kExported;
  std::vector<std::string> values;
  if (!get_atrb(run, row[0], values)) return -2;
  // The line starts with the key, which ties it to its row in the main file. The pointers refer
  // into values, which must stay unchanged until the line is built.
  std::vector<const char*> line{row[0]};
  for (const std::string& v : values) line.push_back(v.c_str());
  run.natural.clear();
  append_natural_line(run.natural, line.data(), int(line.size()), apk);
  if (std::fwrite(run.natural.data(), 1, run.natural.size(), c.udf_fp) != run.natural.size()) {
    NUVLogErr(errno, "natural_export()", "FATAL: fputs(udf_fp)", std::strerror(errno));
    nuv_print(c.msg, "^", "FATAL: fputs(udf_fp)");
    return -1;
  }
  return kExported;
}

// The stored description beside a natural export, with its NUL.
int write_list_description(const std::string& path) {
  const lists_context& c = lists();
  const std::string text = stored_description(c.list_desc.text, c.delimited_header);
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) return -1;
  // The extra byte is the NUL. fclose is checked as well, since buffered data may fail to reach
  // the disk only then.
  const bool ok = std::fwrite(text.c_str(), 1, text.size() + 1, f) == text.size() + 1;
  return std::fclose(f) == 0 && ok ? 0 : -1;
}

void close_outputs() {
  (void)AutoClose();
  (void)ExceptionClose();
  (void)udf_close();
}

int export_open(const std::string& dir, const std::string& file, const std::string& path, bool natural) {
  lists_context& c = lists();
  // A natural export is natural lines only: no delimited header line.
  const std::string header = natural ? std::exchange(c.delimited_header, std::string()) : std::string();
  const int opened = AutoOpen(path.c_str());
  // Put back even when the open failed; write_list_description needs the header below.
  if (natural) c.delimited_header = header;
  if (opened != 0) return -2;
  if (!natural) return ExceptionOpen(list_path(dir, file, ".ztx").c_str()) == 0 ? 0 : -2;
  if (write_list_description(path + ".ztd") != 0) return -2;
  // prepare_attribute_query also goes by this count, so a natural row has attributes to write only
  // when this stream is open.
  if (c.list_desc.udf_count > 0 && udf_open((path + ".udf").c_str(), 1) != 0) return -2;
  return 0;
}

}  // namespace

int NUVExport(int32_t* list, int32_t* presort, int32_t* coded, int32_t* natural, const char* where, const char* dir,
              const char* file, const char* ext, int32_t* first, int32_t* last, int32_t* nth) {
  lists_context& c = lists();
  const long n = list != nullptr ? *list : 0;
  const bool is_natural = natural != nullptr && *natural != 0;
  export_run run;
  run.coded = coded != nullptr && *coded != 0;
  run.first = first != nullptr ? *first : 0;
  run.last = last != nullptr ? *last : 0;
  run.nth = nth != nullptr ? *nth : 0;
  // Common exit for errors: releases the cursor and the outputs, then adds the general message if
  // none was left. Code -2 adds it in any case, because those failures put their details in the
  // log.
  auto fail = [&](int code) {
    close_export_cursor();
    close_outputs();
    if (c.msg.used == 0 || code == -2) nuv_print(c.msg, "^", "ERROR: %s See Log %s", "Export()", nuv_log_path());
    return code;
  };
  const char* order = presort != nullptr && *presort != 0 ? "ORDER BY f7" : "ORDER BY apk";
  // The query runs before any output is opened, so a bad where clause does not truncate existing
  // files.
  const long rows = open_export_cursor("Export()", n, where, order);
  if (rows < 0) return fail(-1);
  const std::string d = dir != nullptr ? dir : "", f = file != nullptr ? file : "";
  // For directory d, name n and extension txt this is d/n.txt; a natural export adds d/n.txt.ztd
  // and d/n.txt.udf, a directed one d/n.ztx.
  const std::string path = list_path(d, f, ext != nullptr ? ext : "");
  if (export_open(d, f, path, is_natural) != 0) return fail(-2);
  prepare_attribute_query(run, n, is_natural);
  const long interval = progress_interval(rows);
  long fetched = 0, exported = 0, exceptions = 0, skipped = 0;
  stage_row row;
  // The last key also caps the rows fetched: among distinct keys counted from 1, no more than that
  // many can lie within it.
  while ((run.last <= 0 || fetched < run.last) && fetch_export_row(row) == 0) {
    ++fetched;
    if (fetched % interval == 0) step_progress_bar(fetched, rows);
    const int outcome = is_natural ? natural_export(run, row) : directed_export(run, row);
    if (outcome < 0) return fail(outcome);
    if (outcome == kEnd) break;
    if (outcome == kExported) ++exported;
    if (outcome == kSkipped) ++skipped;
    if (outcome == kException) ++exceptions;
  }
  close_export_cursor();
  close_outputs();
  nuv_print(c.msg, "^", "Exported=%ld Exception=%ld Skipped=%ld", exported, exceptions, skipped);
  // A positive result is a count of refused records, not a failure.
  return static_cast<int>(exceptions);
}

NUV_EXPORT_UNDERSCORE(NUVExport)

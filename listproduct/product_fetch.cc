/*
 * Streams one list table from the MySQL connection into CSV files, in one of two layouts chosen by
 * the mode. fetch_csv opens its output files first, then takes the table row by row, builds a line
 * with append_field and end_line, and writes it to the files the row belongs to. The out_file
 * objects remember write errors, so a full disk is reported when close_all runs at the end, not at
 * the row that failed. Files already created stay on disk after a failure, so the return code has
 * to be checked before they are used.
 */
#include "listproduct/product_fetch.h"

#include <cerrno>
#include <cstring>

#include "common/log.h"
#include "common/paths.h"
#include "common/scratch_dir.h"
#include "listproduct/list_record_fields.h"
#include "listproduct/product_db.h"
#include "listproduct/progress_hook.h"
#include "listproduct/product_schema.h"
#include "lists/csv_reader.h"
#include "platform/file.h"

namespace {

constexpr const char* kWhere = "ERROR: fetch_csv()";
constexpr int64_t kProgressEvery = 65536;

// One output file; a failed write or close is remembered.
struct out_file {
  std::FILE* f = nullptr;
  bool failed = false;
  void write(const std::string& text) {
    if (f != nullptr && std::fwrite(text.data(), 1, text.size(), f) != text.size()) failed = true;
  }
  // Closing can fail too, because fclose flushes buffered data. The pointer is cleared, so a
  // second call closes nothing and just repeats the remembered result; an out_file that was not
  // opened counts as whole.
  bool close() {
    if (f != nullptr && std::fclose(f) != 0) failed = true;
    f = nullptr;
    return !failed;
  }
};

// For MySQL failures only: the reason is the connection's current error text, so call it before
// another statement replaces that text. File failures log strerror(errno) instead.
int fail(int code, const std::string& what) {
  NUVLogErr(code, kWhere, what.c_str(), mysql_error(product_connection()));
  return code;
}

// Writes text to dir/name exactly: 0, or `create_code` / create_code - 1.
int write_whole(const std::string& path, std::string_view text, int create_code) {
  std::FILE* f = platform::open_file(path.c_str(), "wb");
  if (f == nullptr) {
    NUVLogErr(create_code, kWhere, path.c_str(), std::strerror(errno));
    return create_code;
  }
  // The result of fwrite is kept and the file is closed before either is judged, so a short write
  // does not leak the handle. With create_code -4, a failed open gives -4 and a failed write or
  // close gives -5.
  const bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !whole) {
    NUVLogErr(create_code - 1, kWhere, path.c_str(), "short write");
    return create_code - 1;
  }
  return 0;
}

void append_field(std::string& line, const char* value, unsigned long length) {
  // A database NULL is written as an empty field, so a NULL and an empty text look the same in the
  // file.
  qualify_field(line, std::string_view(value != nullptr ? value : "", value != nullptr ? length : 0), ',', '"',
                kProductCsv);
  line += ',';
}

void end_line(std::string& line) {
  // append_field leaves a comma after its field, so "a,b," becomes "a,b" plus CR LF here.
  if (!line.empty()) line.pop_back();  // the last comma
  line += "\r\n";
}

}  // namespace

// The position in this array is the category number: fetch_csv indexes the opened files with the
// result of list_category, so reordering the names would send records to the wrong file.
const char* const kCategoryFiles[9] = {"0nz.csv", "1ps.csv", "2pn.csv", "3ps.csv", "4av.csv",
                                       "5am.csv", "6an.csv", "7aa.csv", "8au.csv"};

std::string fetched_list_dir(int apr, int oid) {
  return oid != 0 ? nuv_path("OV_out/" + std::to_string(oid)) : nuv_path("ZT_out/" + std::to_string(apr));
}

std::vector<std::FILE*> auto_open(const std::string& dir) {
  std::vector<std::FILE*> files;
  for (const char* name : kCategoryFiles) {
    const std::string path = dir + "/" + name;
    std::FILE* f = platform::open_file(path.c_str(), "wb");
    if (f == nullptr) {
      NUVLogErr(-1, "auto_open.fopen()", path.c_str(), std::strerror(errno));
      for (std::FILE* made : files) std::fclose(made);
      return {};
    }
    files.push_back(f);
  }
  return files;
}

bool split_last_line(std::string_view last_line, int category, std::string* city, std::string* state,
                     std::string* zip) {
  if (category < 2) return false;
  const size_t zip_length = category <= 3 ? 5 : 10;
  // CITY, blank, two-letter state, blank, ZIP: the city may be empty.
  if (last_line.size() < zip_length + 4) return false;
  // The cuts are counted from the end, so blanks inside the city do no harm. For "SPRINGFIELD IL
  // 62704" (20 characters, category 2) zip_blank is 14 and state_blank is 11. The length check
  // above guarantees zip_blank is at least 3, which keeps the unsigned subtraction below from
  // wrapping.
  const size_t zip_blank = last_line.size() - zip_length - 1;
  const size_t state_blank = zip_blank - 3;
  *city = std::string(last_line.substr(0, state_blank));
  *state = std::string(last_line.substr(state_blank + 1, 2));
  *zip = std::string(last_line.substr(zip_blank + 1));
  return true;
}

int fetch_csv(int apr, int oid, fetch_mode mode) {
  const std::string table = list_table_name(apr);
  out_file main;
  std::vector<out_file> categories;
  out_file csz;
  if (mode == kFetchList) {
    const std::string dir = fetched_list_dir(apr, oid);
    if (fcmn_mk_scratch_dir(dir.c_str()) != FCMN_SCRATCH_OK) {
      NUVLogErr(-1, kWhere, dir.c_str(), "fcmn_mk_scratch_dir()");
      return -1;
    }
    // The catalogue row is read before any output file is created, so an unknown list ends with -3
    // and leaves no more than its directory.
    const std::string select = "SELECT ps3553,psr FROM lists WHERE apr=" + std::to_string(apr);
    if (execute_project(select) != 0) return fail(-2, select);
    MYSQL_RES* result = mysql_store_result(product_connection());
    if (result == nullptr) return fail(-3, select);
    MYSQL_ROW row = mysql_fetch_row(result);
    if (row == nullptr) {
      mysql_free_result(result);
      NUVLogErr(-3, kWhere, select.c_str(), "no catalogue row for the list");
      return -3;
    }
    const unsigned long* lengths = mysql_fetch_lengths(result);
    const std::string ps3553(row[0] != nullptr ? row[0] : "", row[0] != nullptr ? lengths[0] : 0);
    const std::string psr(row[1] != nullptr ? row[1] : "", row[1] != nullptr ? lengths[1] : 0);
    // Both texts were copied with their lengths above, because the row's memory belongs to the
    // result and ends here.
    mysql_free_result(result);
    if (int rc = write_whole(dir + "/ps3553.dat", ps3553, -4); rc != 0) return rc;
    if (!psr.empty()) {
      if (int rc = write_whole(dir + "/psr.dat", psr, -6); rc != 0) return rc;
    }
    const std::vector<std::FILE*> opened = auto_open(dir);
    if (opened.empty()) {
      NUVLogErr(-8, kWhere, dir.c_str(), "ERROR: fetch_csv.auto_open()");
      return -8;
    }
    // From here the out_file objects own the handles, and the later error paths close them through
    // close_categories or close_all.
    for (std::FILE* f : opened) categories.push_back(out_file{f, false});
    auto close_categories = [&categories] {
      for (out_file& c : categories) c.close();
    };
    const std::string csz_path = dir + "/csz_list.csv";
    csz.f = platform::open_file(csz_path.c_str(), "wb");
    if (csz.f == nullptr) {
      close_categories();
      NUVLogErr(-9, kWhere, csz_path.c_str(), std::strerror(errno));
      return -9;
    }
    const std::string main_path = dir + "/a_list.csv";
    main.f = platform::open_file(main_path.c_str(), "wb");
    if (main.f == nullptr) {
      close_categories();
      csz.close();
      NUVLogErr(-10, kWhere, main_path.c_str(), std::strerror(errno));
      return -10;
    }
  } else {
    const std::string tmp = nuv_path("tmp");
    const std::string main_path = tmp + "/universal_list.csv";
    // main.f stays null when the directory cannot be made, so the one check below covers both
    // failures.
    if (fcmn_mk_scratch_dir(tmp.c_str()) == FCMN_SCRATCH_OK) main.f = platform::open_file(main_path.c_str(), "wb");
    if (main.f == nullptr) {
      NUVLogErr(-10, kWhere, main_path.c_str(), std::strerror(errno));
      return -10;
    }
  }
  auto close_all = [&]() {
    bool whole = main.close();
    // close() stands before && so that it runs for the remaining files even after one has failed.
    for (out_file& c : categories) whole = c.close() && whole;
    return csz.close() && whole;
  };

  // The total serves only the progress reports, so a failed count does not stop the fetch. It has
  // to be asked for now: while mysql_use_result is delivering rows, the connection accepts no
  // other statement.
  int64_t total = 0;
  (void)query_number(kWhere, "SELECT COUNT(*) FROM " + table, &total, nullptr, true);
  const std::string select = "SELECT * FROM " + table;
  if (execute_project(select) != 0) {
    close_all();
    return fail(-11, select);
  }
  MYSQL_RES* result = mysql_use_result(product_connection());
  if (result == nullptr) {
    close_all();
    return fail(-12, select);
  }
  // The loops below run from 0 to columns - 1, so the column left out must be the last one of
  // SELECT *.
  const unsigned columns = mysql_num_fields(result) - 1;  // all but ovp
  int64_t done = 0;
  std::string line;
  std::string city, state, zip;
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* len = mysql_fetch_lengths(result);
    auto field = [&](unsigned i) {
      return std::string_view(row[i] != nullptr ? row[i] : "", row[i] != nullptr ? len[i] : 0);
    };
    line.clear();
    if (mode == kFetchList) {
      for (unsigned i = 0; i < columns; ++i) append_field(line, row[i], len[i]);
      end_line(line);
      main.write(line);
      // "4av M=1" gives category 4. A code without a category gives a negative number: the record
      // is logged, stays in a_list.csv and goes into no category file, and the fetch carries on.
      const std::string_view result_code = field(kListResult);
      const int category = list_category(result_code.data(), result_code.size());
      if (category < 0) {
        NUVLogErr(-1, kWhere, std::string(field(kListKey)).c_str(), "result code without a category 0-8");
      } else {
        categories[category].write(line);
      }
      if (category >= 2) {
        if (split_last_line(field(kListLastLine), category, &city, &state, &zip)) {
          // The line buffer is reused here, which is possible only because the full record has
          // already been written to both of its files. The last line becomes three fields, so a
          // record of 15 columns has 17 in csz_list.csv.
          line.clear();
          for (unsigned i = 0; i < columns; ++i) {
            if (i != kListLastLine) {
              append_field(line, row[i], len[i]);
              continue;
            }
            append_field(line, city.data(), city.size());
            append_field(line, state.data(), state.size());
            append_field(line, zip.data(), zip.size());
          }
          end_line(line);
          csz.write(line);
        } else {
          NUVLogErr(-1, kWhere, std::string(field(kListLastLine)).c_str(), "last line too short to split");
        }
      }
    } else {
      // For such a record the address field is written empty, but its comma stays so that the
      // later columns keep their places.
      const bool high_rise_default = !field(kListAddress1).empty() &&
                                     field(kListResult).find(" Q=H") != std::string_view::npos;
      for (unsigned i = 0; i < columns; ++i) {
        if (i == kListResult || (i > kListLastLine && i < kListFixedFields)) continue;
        if (i == kListAddress1 && high_rise_default) {
          line += ',';
          continue;
        }
        append_field(line, row[i], len[i]);
      }
      end_line(line);
      main.write(line);
    }
    if (++done % kProgressEvery == 0) report_list_progress(done, total);
  }
  // mysql_fetch_row returns null both at the end of the rows and on a lost connection; only the
  // error number tells a complete list from a cut one.
  const bool fetch_error = mysql_errno(product_connection()) != 0;
  mysql_free_result(result);
  if (fetch_error) {
    close_all();
    return fail(-11, select);
  }
  if (!close_all()) {
    NUVLogErr(-10, kWhere, select.c_str(), "write to an output file failed");
    return -10;
  }
  report_list_progress(done, total);
  return 0;
}

// Test fixtures of the PAVE presort: an install root with tmp/ and the
// hand-made labeling lists in bin/ (presort/core/testdata/labeling: entry
// ZIP 12208 has SCF 120, ADC 120 and an L201A line), nuv_config at its
// defaults with Mailer ID 123456, and the log in the root. The database
// fixture adds a project on the test server with a stage table of list
// kTestList. Header only, for the library's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "lists/list_tables.h"
#include "lists/project_db_test_support.h"
#include "pave/pave_run.h"
#include "tests/support/test_support.h"

namespace pave_testing {

inline constexpr int32_t kTestList = 1001;
inline constexpr const char* kEntryZip = "12208";

// The install root of a case; NUV_ROOT points at it.
class pave_root {
 public:
  pave_root() : env_("NUV_ROOT", dir_.path()) {
    mkdir(dir_.file("tmp").c_str(), 0755);
    std::filesystem::copy(nuvtest::source_dir() + "/presort/core/testdata/labeling", dir_.file("bin"));
    config_reset_defaults();
    std::snprintf(nuv_config.MAILERID, sizeof nuv_config.MAILERID, "%s", "123456");
    NUVLogInit(dir_.file("pave.log").c_str(), "", 0);
  }
  ~pave_root() {
    NUVLogInit("", "", 0);
    config_reset_defaults();
  }
  const std::string& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string log() const { return nuvtest::read_file(dir_.file("pave.log")); }

 private:
  nuvtest::temp_dir dir_;
  nuvtest::scoped_env env_;
};

// A value of the bulk-load form: \N is NULL (nullopt); \t, \n, \r, \\ and
// \0 stand for their characters.
inline std::optional<std::string> bulk_value(const std::string& text) {
  if (text == "\\N") return std::nullopt;
  std::string v;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      v += text[i];
      continue;
    }
    const char c = text[++i];
    v += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
  }
  return v;
}

// Inserts the rows of a `presortgen pieces --stage` file (one stage row a
// line, bulk-load form) into stgiN on the main project connection; the
// number of rows, or -1 when a statement fails.
inline long load_stage_file(const std::string& path, long list) {
  std::istringstream lines(nuvtest::read_file(path));
  const std::string head = "INSERT INTO stgi" + std::to_string(list) + " VALUES ";
  std::string sql;
  long rows = 0;
  const auto flush = [&]() {
    const bool ok = sql.empty() || ExecuteProject(sql.c_str(), false) == 0;
    sql.clear();
    return ok;
  };
  for (std::string line; std::getline(lines, line);) {
    sql += sql.empty() ? head + "(" : ",(";
    std::istringstream fields(line);
    int column = 0;
    for (std::string field; std::getline(fields, field, '\t'); ++column) {
      if (column > 0) sql += ",";
      const std::optional<std::string> v = bulk_value(field);
      if (!v) {
        sql += "NULL";
        continue;
      }
      sql += "'";
      append_escaped(sql, *v);
      sql += "'";
    }
    sql += ")";
    if (++rows % 200 == 0 && !flush()) return -1;
  }
  return flush() ? rows : -1;
}

// The TAB-separated fields of every line of a q_rprt.txt text.
inline std::vector<std::vector<std::string>> report_lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (std::size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1) {
      fields.push_back(line.substr(begin, tab - begin));
    }
    fields.push_back(line.substr(begin));
    lines.push_back(fields);
  }
  return lines;
}

// The pieces in `count` count fields of a q_rprt.txt line from `first`
// (an empty field holds none).
inline long line_pieces(const std::vector<std::string>& fields, std::size_t first, std::size_t count) {
  long pieces = 0;
  for (std::size_t i = first; i < first + count; ++i) pieces += fields[i].empty() ? 0 : std::stol(fields[i]);
  return pieces;
}

// A run of class `cls` and shape `shape` with the root's tables and entry.
inline std::unique_ptr<pave::pave_run> test_run(const pave_root& root, mail_class cls, mail_shape shape) {
  auto run = std::make_unique<pave::pave_run>();
  run->entry_name = "PAVE_TEST";
  run->cls = cls;
  run->shape = shape;
  run->entry.zip = kEntryZip;
  run->entry.origin = "ALBANY NY 12208";
  run->entry.list = kTestList;
  EXPECT_EQ(pave::load_run_tables(*run, root.path()), 0);
  return run;
}

// One stage row: the columns a PAVE run reads.
struct stage_row {
  int apk;
  std::string erc = "****";
  std::string zip = "12208";
  std::string add_on = "1001";
  std::string dp = "01";
  std::string f30 = "";  // packed: check digit, direction, sequence, county
  std::string route = "";
  std::string primary = "";
  std::string state = "";
};

// Pieces of one ZIP5 and carrier route ("" for none).
struct destination {
  const char* zip;
  const char* route;
  int pieces;
};

// The stage rows of a list of destinations, keys from 1, each piece with
// its own add-on and its eLOT sequence within the destination.
inline std::vector<stage_row> destination_rows(const std::vector<destination>& list) {
  std::vector<stage_row> rows;
  int apk = 1;
  for (const destination& d : list) {
    for (int i = 0; i < d.pieces; ++i, ++apk) {
      char add_on[8], f30[16];
      std::snprintf(add_on, sizeof add_on, "%04d", 1001 + i % 97);
      std::snprintf(f30, sizeof f30, "1A%04d000", 1 + i);  // eLOT sequence
      rows.push_back({apk, "****", d.zip, add_on, "01", f30, d.route});
    }
  }
  return rows;
}

class PaveDbTest : public ProjectDbTest {
 protected:
  void SetUp() override {
    ProjectDbTest::SetUp();
    root_ = std::make_unique<pave_root>();
    ASSERT_EQ(create_stage_table(kTestList), 0);
  }
  void TearDown() override {
    root_.reset();
    ProjectDbTest::TearDown();
  }
  // Inserts the rows in one statement.
  void insert(const std::vector<stage_row>& rows) {
    std::string sql = "INSERT INTO stgi" + std::to_string(kTestList) + " (apk,erc,f25,f26,f29,f30,f27,f17,f24) VALUES ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const stage_row& r = rows[i];
      sql += (i > 0 ? ",(" : "(") + std::to_string(r.apk);
      for (const std::string* v : {&r.erc, &r.zip, &r.add_on, &r.dp, &r.f30, &r.route, &r.primary, &r.state}) {
        sql += ",'";
        append_escaped(sql, *v);
        sql += "'";
      }
      sql += ")";
    }
    exec(sql);
  }
  // `count` coded rows of ZIP 12208, keys from `first`.
  void insert_coded(int count, int first = 1) {
    std::vector<stage_row> rows;
    for (int i = 0; i < count; ++i) rows.push_back({first + i});
    insert(rows);
  }
  std::string f7(int apk) {
    return value("SELECT f7 FROM stgi" + std::to_string(kTestList) + " WHERE apk=" + std::to_string(apk));
  }
  std::string log() const { return root_->log(); }

  std::unique_ptr<pave_root> root_;
};

}  // namespace pave_testing

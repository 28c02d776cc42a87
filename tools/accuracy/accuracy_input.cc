/*
 * Loads a perturbed list and its expectations and pairs them row by row into accuracy_records.
 * read_rows checks each file's header and column count first, so the later code can index columns
 * without checking. read_accuracy_input then compares the row counts and ids, and derives the
 * address lines and name part from the list row. The first problem found ends the reading and is
 * returned as text.
 */
#include "tools/accuracy/accuracy_input.h"

#include <fstream>

#include "batchsvc/input_record.h"
#include "tools/perturb/expectation.h"
#include "tools/perturb/perturbed_record.h"
#include "common/split_fields.h"

namespace {

// The rows of a TSV file under its header, each split at TAB.
std::string read_rows(const std::string& path, const std::string& header, std::vector<std::vector<std::string>>* rows) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  const std::size_t columns = split_tabs(header).size();
  std::string line;
  if (!std::getline(in, line) || split_tabs(line) != split_tabs(header)) {
    return path + ": the header is not \"" + header + "\"";
  }
  for (int number = 2; std::getline(in, line); ++number) {
    if (line.empty() || line == "\r") continue;
    std::vector<std::string> fields = split_tabs(line);
    if (fields.size() != columns) {
      return path + ":" + std::to_string(number) + ": " + std::to_string(fields.size()) + " columns, not " +
             std::to_string(columns);
    }
    // Added after the column check and behind the real columns, so their indexes stay put and
    // callers find the number with back().
    fields.push_back(std::to_string(number));  // the line number, last
    rows->push_back(std::move(fields));
  }
  // getline stops both at the end of the file and on a read error; bad() tells the two apart.
  if (in.bad()) return "cannot read " + path;
  return "";
}

}  // namespace

std::vector<std::string> record_lines(const std::vector<std::string>& row) {
  std::string last;
  // Needs a row of at least eight columns. An empty one adds no blank: "SPRINGFIELD", "" and
  // "62704" give "SPRINGFIELD 62704".
  for (std::size_t i = 5; i <= 7; ++i) {
    if (!row[i].empty()) last += (last.empty() ? "" : " ") + row[i];
  }
  std::vector<std::string> lines;
  for (const std::string& line : {row[3], row[4], last}) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string record_name_part(const std::vector<std::string>& row) {
  batchsvc::input_record r;
  r.person = row[1];
  r.company = row[2];
  return batchsvc::burst_name_part(r);
}

std::string read_accuracy_input(const std::string& list_path, const std::string& expect_path,
                                std::vector<accuracy_record>* records) {
  std::vector<std::vector<std::string>> list, expect;
  std::string wrong = read_rows(list_path, kListColumns, &list);
  if (wrong.empty()) wrong = read_rows(expect_path, kExpectColumns, &expect);
  if (!wrong.empty()) return wrong;
  if (list.size() != expect.size()) {
    return "the list has " + std::to_string(list.size()) + " records, the expectations " +
           std::to_string(expect.size());
  }
  std::vector<accuracy_record> read;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::vector<std::string>& l = list[i];
    const std::vector<std::string>& e = expect[i];
    // Rows pair by position alone, so the id check catches a list and expectations that have
    // slipped against each other.
    if (l[0] != e[0]) {
      return list_path + ":" + l.back() + ": the id " + l[0] + " differs from the expectation's " + e[0];
    }
    // score() tests for "either" and "nocode" and treats any other text as "code", so a misspelt
    // word has to be stopped here.
    if (e[2] != "code" && e[2] != "nocode" && e[2] != "either") {
      return expect_path + ":" + e.back() + ": expect is not code, nocode or either";
    }
    read.push_back({l[0], split_fields(e[1], ','), e[2], e[3], e[4], e[5], e[6], record_lines(l), record_name_part(l)});
  }
  *records = std::move(read);
  return "";
}

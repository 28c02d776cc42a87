// The parse of real-world delivery lines agrees with the readings that
// Publication 28 gives their components (testdata/delivery_lines.tsv).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "matching/match_entry.h"
#include "matching/thread_record.h"
#include "tests/support/test_support.h"

namespace {

// Checks the address parser against a table of delivery lines with known components. load_rows
// turns each tab-separated line into one expected_row, and address_of builds the address text from
// it. The test matches that text and compares the thread's record with the row, column by column.
// An empty column means that the component must be absent. The fields stand in the order of the
// file's columns, because rows are filled by position.
struct expected_row {
  std::string line, type, number, predir, name, suffix, postdir;
  std::string unit1, secondary1, unit2, secondary2, box, pmb, last_line;
};

std::vector<expected_row> load_rows() {
  const auto path = std::filesystem::path(nuvtest::source_dir()) / "matching" / "testdata" / "delivery_lines.tsv";
  std::ifstream in(path);
  std::vector<expected_row> rows;
  std::string text;
  while (std::getline(in, text)) {
    // Blank lines and lines that start with '#' are not data.
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream fields(text);
    std::string field;
    while (std::getline(fields, field, '\t')) f.push_back(field);
    EXPECT_LE(f.size(), 14u) << text;
    // Reading by tabs yields no field after a final tab, and a row may leave out its last columns;
    // padding to 14 makes those empty.
    f.resize(14);
    rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13]});
  }
  return rows;
}

std::string address_of(const expected_row& row) {
  std::string text;
  for (std::size_t i = 0; i < row.line.size(); ++i) {
    if (row.line.compare(i, 2, "::") == 0) {
      text += '\n';
      // Skips the second colon, so "A::B" becomes two lines with one break.
      ++i;
    } else {
      text += row.line[i];
    }
  }
  return text + '\n' + (row.last_line.empty() ? "SPRINGFIELD IL 62701" : row.last_line);
}

TEST(RealWorldLines, ParseAgreesWithPublication28) {
  const std::vector<expected_row> rows = load_rows();
  // Guards against a missing or shortened table, with which the loop would pass without testing
  // much.
  ASSERT_GE(rows.size(), 200u);
  for (const expected_row& row : rows) {
    SCOPED_TRACE(row.line);
    std::string address = address_of(row);
    match_address(address.data(), nullptr, nullptr);
    const thread_record& r = *current_record();
    const delivery_parse& p = r.parse;
    EXPECT_EQ(std::string(1, r.analysis.record_type), row.type);
    const bool street = !row.number.empty() || !row.name.empty();
    // The count is asserted before reading [0] is read; a failure here ends the test, later rows
    // included.
    ASSERT_EQ(p.street_count, street ? 1 : 0);
    if (street) {
      const street_reading& s = p.street_readings[0];
      EXPECT_EQ(s.number, row.number);
      EXPECT_EQ(s.predir, row.predir);
      EXPECT_EQ(s.name, row.name);
      EXPECT_EQ(s.suffix, row.suffix);
      EXPECT_EQ(s.postdir, row.postdir);
    }
    // One unit reading holds both slots, so a row with two designators still expects a count of 1.
    const bool unit = !row.unit1.empty() || !row.unit2.empty();
    ASSERT_EQ(p.unit_count, unit ? 1 : 0);
    if (unit) {
      const unit_reading& u = p.unit_readings[0];
      EXPECT_EQ(u.designator_text[0], row.unit1);
      EXPECT_EQ(u.number[0], row.secondary1);
      EXPECT_EQ(u.designator_text[1], row.unit2);
      EXPECT_EQ(u.number[1], row.secondary2);
    }
    EXPECT_EQ(p.box_number, row.box);
    EXPECT_EQ(r.words.pmb, row.pmb);
  }
}

}  // namespace

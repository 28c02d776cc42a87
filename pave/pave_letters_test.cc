// Standard Mail and Periodicals letters runs end to end on the test
// database: carrier-route, 5-digit, 3-digit, AADC and mixed AADC trays.
#include "pave/pave_letters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/config.h"
#include "pave/pave_exports.h"
#include "pave/pave_test_support.h"

namespace {

using pave_testing::PaveDbTest;
using pave_testing::stage_row;

// Destinations of the generated list: ZIP5, carrier route, pieces. Large
// and small routes, routes below the route package size, several 3-digit
// areas and AADCs, and prefixes without a 5-digit scheme.
const std::vector<pave_testing::destination> kDestinations = {
    {"12208", "C001", 260}, {"12208", "C002", 130}, {"12208", "R003", 40}, {"12203", "C001", 90},
    {"12203", "C004", 8},   {"12210", "C001", 30},  {"12101", "C001", 25}, {"12010", "H001", 20},
    {"10001", "C010", 160}, {"10002", "C011", 45},  {"10101", "C012", 35}, {"10301", "C001", 12},
    {"06101", "C001", 40},  {"06111", "R002", 14},  {"07001", "C003", 30}, {"07101", "C004", 22},
    {"00501", "C001", 19},  {"12208", "C005", 9},   {"10001", "C013", 11}, {"12203", "C006", 2},
};

class PaveLetterRuns : public PaveDbTest {
 protected:
  // Inserts the generated list; its piece count.
  int generate() {
    const std::vector<stage_row> rows = pave_testing::destination_rows(kDestinations);
    insert(rows);
    return int(rows.size());
  }

  int32_t call(pave_entry_fn* entry, int32_t tray) {
    int32_t list = pave_testing::kTestList, options = 0, unused = 0;
    return entry(root_->path().c_str(), "ALBANY NY 12208", &options, &tray, &list, &unused, &unused, &unused,
                 "WHERE erc LIKE '***%'", entry_zip_, "");
  }

  char entry_zip_[8] = "12208";
};

struct LettersCase {
  const char* name;
  pave_entry_fn* entry;
  bool cris_sort;
  std::size_t first_count;  // index of the large-route field
  bool scf_flag;            // Standard Mail: a last SCF field; Periodicals: the zone before the counts
  bool three_digit;         // Periodicals: short 3-digit runs of the entry SCF are grouped
};

TEST_F(PaveLetterRuns, EveryPieceIsTrayedAndSequencedAndTheLinesAddUp) {
  const int pieces = generate();
  ASSERT_GE(pieces, 1000);
  nuvtest::write_file(root_->file("USPSZONE.122"), "005---999    1\r\n");
  const LettersCase cases[] = {
      {"Standard Mail with carrier sort", PAVE_STD_LTRS, true, 5, true, false},
      {"Standard Mail", PAVE_STD_LTRS, false, 5, true, false},
      {"Periodicals with carrier sort", PAVE_PER_LTRS, true, 6, false, true},
      {"Periodicals", PAVE_PER_LTRS, false, 6, false, true},
  };
  for (const LettersCase& c : cases) {
    nuv_config.CRIS_SORT = c.cris_sort;
    exec("UPDATE stgi1001 SET f7=''");
    ASSERT_EQ(call(c.entry, 150), pieces) << c.name << "\n" << log();
    const auto lines = pave_testing::report_lines(nuvtest::read_file(root_->file("tmp/q_rprt.txt")));
    ASSERT_FALSE(lines.empty()) << c.name;
    long placed = 0;
    int route_lines = 0, aadc_lines = 0, three_digit_lines = 0;
    for (const auto& f : lines) {
      ASSERT_EQ(f.size(), 13u) << c.name;
      placed += pave_testing::line_pieces(f, c.first_count, 6);
      const std::size_t total_at = c.first_count + 6;
      ASSERT_EQ(std::stol(f[total_at]), placed) << c.name << " tray " << f[0];
      if (c.scf_flag) {
        EXPECT_TRUE(f[12] == "S" || f[12] == " ") << c.name;
      } else {
        EXPECT_FALSE(f[5].empty()) << c.name << " zone";
      }
      route_lines += f[2] == "CRD" || f[2] == "CR5" || f[2] == "CR3";
      aadc_lines += f[2] == "AADC" || f[2] == "MAAD";
      three_digit_lines += f[2] == "3DG" || f[2] == "3DGS";
      // Route pieces stand in the route fields only.
      const bool route = f[2].rfind("CR", 0) == 0;
      for (std::size_t i = c.first_count; i < c.first_count + 6; ++i) {
        if (!f[i].empty()) {
          EXPECT_EQ(route, i < c.first_count + 2) << c.name << " " << f[2];
        }
      }
    }
    EXPECT_EQ(placed, pieces) << c.name;
    EXPECT_EQ(route_lines > 0, c.cris_sort) << c.name;
    if (!c.cris_sort) {
      EXPECT_GT(aadc_lines, 0) << c.name;
    }
    EXPECT_EQ(three_digit_lines > 0, c.three_digit) << c.name;
    EXPECT_EQ(value("SELECT count(DISTINCT left(f7,7)) FROM stgi1001 WHERE f7<>''"), std::to_string(pieces)) << c.name;
    char last[8];
    std::snprintf(last, sizeof last, "%07d", pieces);
    EXPECT_EQ(value("SELECT max(left(f7,7)) FROM stgi1001"), last) << c.name;
    EXPECT_FALSE(pave_testing::report_lines(nuvtest::read_file(root_->file("tmp/labels.txt"))).empty()) << c.name;
  }
  EXPECT_FALSE(log().find("Lost pieces") != std::string::npos) << log();
}

// The placements of a Standard Mail run reach its statement: every piece in
// one rate row or another.
TEST_F(PaveLetterRuns, StandardStatementCountsEveryPiece) {
  const int pieces = generate();
  nuv_config.CRIS_SORT = 1;
  std::snprintf(nuv_config.CLASS, sizeof nuv_config.CLASS, "%s", "STD_LTRS");
  ASSERT_EQ(call(PAVE_STD_LTRS, 150), pieces) << log();
  const std::string statement = nuvtest::read_file(root_->file("tmp/pwiz.dat"));
  EXPECT_EQ(statement.rfind("3602R", 0), 0u) << statement;
  EXPECT_NE(statement.find("\t" + std::to_string(pieces) + "\t"), std::string::npos) << statement;
}

}  // namespace

// Standard Mail and Periodicals flats runs end to end on the test database:
// carrier-route, 5-digit, 3-digit, ADC, origin mixed ADC and mixed ADC
// sacks, their limits and the lines that report them.
#include "pave/pave_sacks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/config.h"
#include "pave/pave_exports.h"
#include "pave/pave_test_support.h"

namespace {

using pave_testing::PaveDbTest;
using pave_testing::stage_row;

// Large routes of 450 and 300 pieces, small routes of one ZIP5 (12208:
// 12 + 10 + 10), routes of another ZIP5 of the same 3-digit area (12203),
// pieces without routes in the entry SCF (12110's 10 fill no 5-digit sack
// and leave prefix 121 a 3-digit sack below the minimum), in the flats
// 5-digit scheme 10001 and in prefixes that only the mixed levels take
// (060, 061: the origin 120 serves them; 070: it does not).
const std::vector<pave_testing::destination> kList = {
    {"12208", "C001", 450}, {"12208", "C002", 300}, {"12208", "C003", 12}, {"12208", "C004", 10}, {"12208", "R005", 10},
    {"12203", "C001", 8},   {"12210", "", 120},     {"12101", "", 40},     {"10001", "", 60},     {"10101", "", 35},
    {"06101", "", 3},       {"06111", "", 2},       {"07001", "", 3},      {"12110", "", 10},
};

class PaveSackRuns : public PaveDbTest {
 protected:
  void SetUp() override {
    PaveDbTest::SetUp();
    const std::vector<stage_row> rows = pave_testing::destination_rows(kList);
    insert(rows);
    pieces_ = int(rows.size());
    nuvtest::write_file(root_->file("USPSZONE.120"), "005---999    1\r\n");
  }

  // Entry ZIP 12010: prefix 120, whose L201A line serves 060 and 061.
  int32_t call(pave_entry_fn* entry, int32_t weight) {
    int32_t list = pave_testing::kTestList, options = 0, unused = 0;
    return entry(root_->path().c_str(), "ALBANY NY 12010", &options, &weight, &list, &unused, &unused, &unused,
                 "WHERE erc LIKE '***%'", entry_zip_, "");
  }

  std::vector<std::vector<std::string>> report() const {
    return pave_testing::report_lines(nuvtest::read_file(root_->file("tmp/q_rprt.txt")));
  }

  long sequenced() { return std::stol(value("SELECT count(DISTINCT left(f7,7)) FROM stgi1001 WHERE f7<>''")); }

  int pieces_ = 0;
  char entry_zip_[8] = "12010";
};

// The count fields of a line: large route at `first`, then small route,
// 5-digit, 3-digit, ADC, mixed; the running total after them.
long line_pieces(const std::vector<std::string>& f, std::size_t first) {
  return pave_testing::line_pieces(f, first, 6);
}

struct SackRunCase {
  const char* name;
  pave_entry_fn* entry;
  bool periodicals;
  bool cris_sort;
  bool non_auto;    // NON_AUTO: a second pass for Standard Mail; Periodicals flats have none
  int32_t weight;   // ten-thousandths of a pound: the sack limits
  const char* log;  // logged by the run, or ""
};

TEST_F(PaveSackRuns, EverySackedPieceIsSequencedAndTheLinesAddUp) {
  // Weight 1333: at most 300 pieces a sack (40 pounds); Standard Mail at
  // least 113 (15 pounds), Periodicals 24. Weights of 25000 and 40000 make
  // sacks smaller than two packages.
  const SackRunCase cases[] = {
      {"Standard Mail with carrier sort", PAVE_STD_FLTS, false, true, false, 1333, ""},
      {"Standard Mail", PAVE_STD_FLTS, false, false, false, 1333, ""},
      {"Standard Mail with the non-automation pass", PAVE_STD_FLTS, false, false, true, 1333, ""},
      {"Periodicals with carrier sort", PAVE_PER_FLTS, true, true, false, 1333, ""},
      {"Periodicals", PAVE_PER_FLTS, true, false, true, 1333, ""},
      // 450 pieces in sacks of 16 would leave a last sack below the minimum
      // of 6: 27 sacks, of 17 pieces but the last.
      {"Standard Mail, sacks of 16", PAVE_STD_FLTS, false, true, false, 25000, "HEAVY WARNING sacks (1-27)"},
      {"Periodicals, sacks of 10", PAVE_PER_FLTS, true, true, false, 40000, ""},
  };
  for (const SackRunCase& c : cases) {
    nuv_config.CRIS_SORT = c.cris_sort;
    nuv_config.NON_AUTO = c.non_auto;
    nuv_config.SACK_MAX = 40;
    exec("UPDATE stgi1001 SET f7=''");
    ASSERT_EQ(call(c.entry, c.weight), pieces_) << c.name << "\n" << log();
    const std::size_t first_count = c.periodicals ? 7 : 6;
    long placed = 0;
    std::map<std::string, long> by_word;
    std::map<std::string, long> sack_pieces;
    const auto lines = report();
    ASSERT_FALSE(lines.empty()) << c.name;
    for (const auto& f : lines) {
      ASSERT_EQ(f.size(), 14u) << c.name;
      const long n = line_pieces(f, first_count);
      placed += n;
      EXPECT_EQ(std::stol(f[first_count + 6]), placed) << c.name << " sack " << f[0];
      by_word[f[1]] += n;
      sack_pieces[f[0]] += n;
      if (c.periodicals) {
        EXPECT_FALSE(f[6].empty()) << c.name << " zone";
      } else {
        EXPECT_TRUE(f[13] == "S" || f[13] == " ") << c.name;
      }
      // Route pieces stand in the route fields only.
      const bool route = f[2] == "CR";
      for (std::size_t i = first_count; i < first_count + 6; ++i) {
        if (!f[i].empty()) {
          EXPECT_EQ(route, i < first_count + 2) << c.name << " " << f[1];
        }
      }
    }
    EXPECT_EQ(placed, pieces_) << c.name;
    EXPECT_EQ(sequenced(), pieces_) << c.name;
    EXPECT_EQ(by_word.count("CRD") > 0, c.cris_sort) << c.name;
    // Sacks are numbered 1..N without a gap, and one label each.
    EXPECT_EQ(std::to_string(sack_pieces.size()), lines.back()[0]) << c.name;
    EXPECT_EQ(pave_testing::report_lines(nuvtest::read_file(root_->file("tmp/labels.txt"))).size(), sack_pieces.size())
        << c.name;
    if (c.log[0] != '\0') {
      EXPECT_NE(log().find(c.log), std::string::npos) << c.name;
    }
    if (c.weight == 1333) {
      for (const auto& [sack, n] : sack_pieces) EXPECT_LE(n, 300) << c.name << " sack " << sack;
    }
  }
  EXPECT_EQ(log().find("Lost pieces"), std::string::npos) << log();
}

// The direct route sacks split evenly, never below the sack minimum; the
// rest of the routes of one ZIP5 goes to 5-digit route sacks (Periodicals:
// only a run of at least 24, the rest to 3-digit route sacks); pieces the
// origin serves go to origin mixed ADC sacks, the others to mixed ADC. A
// 3-digit sack of the entry SCF may close below the sack minimum, without
// a light-container error in the log.
struct SackShapeCase {
  const char* name;
  pave_entry_fn* entry;
  bool periodicals;
  std::vector<long> direct;  // pieces of the CRD sacks in order
  long five_digit_route;     // pieces in CR5 sacks
  long three_digit_route;    // pieces in CR3 sacks
  long origin_mixed;         // pieces in OMX sacks
  std::map<std::string, long> entry_scf_three_digit;  // 3-digit sacks of the entry SCF: prefix -> pieces
};

TEST_F(PaveSackRuns, RouteSplitsAndMixedSacks) {
  nuv_config.CRIS_SORT = 1;
  nuv_config.SACK_MAX = 40;
  const SackShapeCase cases[] = {
      // 450 > 300: two sacks of 225; 300 one sack; 12 + 10 + 10 of 12208
      // in a 5-digit route sack (12203's 8 make no route package of 10).
      // 121: 12101's 40 below the minimum of 113 (12110's 10 go mixed).
      // Its sack is named for the flats-sack SCF 120 of the pack key.
      {"Standard Mail", PAVE_STD_FLTS, false, {225, 225, 300}, 32, 0, 0, {{"120", 40}}},
      // The 32 of 12208 reach the minimum of 24 and get a 5-digit route
      // sack; 12203's 8 do not and go to the 3-digit route sack; 060 and
      // 061 to the origin mixed sack. 121: 12110's 10 below the minimum of
      // 24 (12101's 40 fill a 5-digit sack).
      {"Periodicals", PAVE_PER_FLTS, true, {225, 225, 300}, 32, 8, 5, {{"120", 10}}},
  };
  for (const SackShapeCase& c : cases) {
    exec("UPDATE stgi1001 SET f7=''");
    ASSERT_EQ(call(c.entry, 1333), pieces_) << c.name << "\n" << log();
    const std::size_t first_count = c.periodicals ? 7 : 6;
    std::vector<long> direct;
    std::map<std::string, long> by_word;
    std::map<std::string, long> entry_scf_three_digit;
    std::map<std::string, std::string> sack_of;  // prefix -> its 3-digit sack
    for (const auto& f : report()) {
      const long n = line_pieces(f, first_count);
      if (f[1] == "CRD") direct.push_back(n);
      by_word[f[1]] += n;
      // The entry SCF's pieces: Standard Mail flags the line "S", Periodicals gives them zone "SCF".
      const bool entry_scf = c.periodicals ? f[6] == "SCF" : f[13] == "S";
      if ((f[1] == "3DG" || f[1] == "3DGS") && entry_scf) {
        entry_scf_three_digit[f[3]] += n;
        sack_of[f[3]] = f[0];
      }
    }
    EXPECT_EQ(entry_scf_three_digit, c.entry_scf_three_digit) << c.name;
    for (const auto& [prefix, sack] : sack_of) {
      EXPECT_EQ(log().find("ERROR Light container=" + sack + " "), std::string::npos) << c.name << " " << prefix;
    }
    EXPECT_EQ(direct, c.direct) << c.name;
    EXPECT_EQ(by_word["CR5"], c.five_digit_route) << c.name;
    EXPECT_EQ(by_word["CR3"], c.three_digit_route) << c.name;
    EXPECT_EQ(by_word["OMX"], c.origin_mixed) << c.name;
    EXPECT_GE(by_word["MADC"], 3) << c.name;  // 07001 has no origin mixed service
  }
}

// A tmp directory in which the run cannot create its files ends the entry
// with 0, and an earlier run's statement is not left standing for it. (The
// tests may run as root, whom permissions do not stop: a directory in the
// way of a file fails its creation for every user.)
struct TmpFaultCase {
  const char* name;
  const char* blocked;  // the run file a directory stands in the way of
};

TEST_F(PaveSackRuns, UnwritableTmpGivesZeroAndNoStaleStatement) {
  nuv_config.CRIS_SORT = 1;
  nuv_config.SACK_MAX = 40;
  std::snprintf(nuv_config.CLASS, sizeof nuv_config.CLASS, "%s", "STD_FLTS");
  const TmpFaultCase cases[] = {
      {"q_rprt.txt cannot be created", "tmp/q_rprt.txt"},
      {"labels.txt cannot be created", "tmp/labels.txt"},
  };
  const std::string statement = root_->file("tmp/pwiz.dat");
  for (const TmpFaultCase& c : cases) {
    nuvtest::write_file(statement, "3602R\tstale\n");
    std::filesystem::create_directory(root_->file(c.blocked));
    EXPECT_EQ(call(PAVE_STD_FLTS, 1333), 0) << c.name << "\n" << log();
    std::filesystem::remove(root_->file(c.blocked));
    struct stat st {};
    EXPECT_NE(stat(statement.c_str(), &st), 0) << c.name << ": no stale statement";
    EXPECT_NE(log().find("OPEN ERROR: " + root_->file(c.blocked)), std::string::npos) << c.name;
  }
  // Without the fault the same run writes its statement.
  ASSERT_EQ(call(PAVE_STD_FLTS, 1333), pieces_) << log();
  EXPECT_EQ(nuvtest::read_file(statement).rfind("3602R", 0), 0u);
}

}  // namespace

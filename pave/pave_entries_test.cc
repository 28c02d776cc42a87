// The six entries of the PAVE presort, called as the front end calls them,
// on the test database.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"
#include "pave/pave_exports.h"
#include "pave/pave_test_support.h"

namespace {

using pave_testing::PaveDbTest;

class PaveEntries : public PaveDbTest {
 protected:
  // Calls the entry with the test's root, list and entry ZIP.
  int32_t call(pave_entry_fn* entry, int32_t options, int32_t tray, const char* where = "WHERE erc LIKE '***%'",
               const char* config = "") {
    int32_t list = pave_testing::kTestList, unused = 0;
    return entry(root_->path().c_str(), "ALBANY NY 12208", &options, &tray, &list, &unused, &unused, &unused, where,
                 entry_zip_, config);
  }
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
  int sequenced() { return std::stoi(value("SELECT count(*) FROM stgi1001 WHERE f7<>''")); }

  char entry_zip_[16] = "12208";
};

TEST_F(PaveEntries, ListBelowTheClassMinimumGivesMinusItsCount) {
  insert_coded(499);
  insert({{1000, "**"}});  // not coded: not counted with the where clause
  EXPECT_EQ(call(PAVE_FCM_LTRS, 0, 300), -499);
  EXPECT_EQ(sequenced(), 0);
  EXPECT_EQ(nuvtest::read_file(root_->file("tmp/labels.txt")), "");
  EXPECT_EQ(call(PAVE_STD_LTRS, 0, 300), 499);  // 499 reach the Standard Mail minimum of 200
  EXPECT_STREQ(entry_zip_, "12208");  // never written to
}

// The q_rprt.txt lines of the last run.
std::vector<std::vector<std::string>> report(const pave_testing::pave_root& root) {
  return pave_testing::report_lines(nuvtest::read_file(root.file("tmp/q_rprt.txt")));
}

// The pieces of the rate fields of a line (from `first`, four fields).
long line_pieces(const std::vector<std::string>& fields, std::size_t first) {
  return pave_testing::line_pieces(fields, first, 4);
}

struct LetterTrayCase {
  const char* name;
  bool emm;
  const char* kinds;  // the tray kind of each tray
};

TEST_F(PaveEntries, FirstClassLettersFillTraysAndSequenceEveryPiece) {
  insert_coded(1000);
  const LetterTrayCase cases[] = {
      {"2-foot trays, then a 1-foot tray for the rest", false, "2221"},
      {"EMM trays", true, "EEEE"},
  };
  for (const LetterTrayCase& c : cases) {
    nuv_config.EMM_TRAY = c.emm;
    ASSERT_EQ(call(PAVE_FCM_LTRS, 0, 300), 1000) << c.name << "\n" << log();
    const auto lines = report(*root_);
    ASSERT_FALSE(lines.empty()) << c.name;
    long placed = 0;
    std::string kinds;
    for (const auto& fields : lines) {
      ASSERT_EQ(fields.size(), 12u) << c.name;
      placed += line_pieces(fields, 6);
      EXPECT_EQ(std::stol(fields[10]), placed) << c.name;
      if (kinds.empty() || std::to_string(kinds.size()) != fields[0]) kinds += fields[1];
      EXPECT_EQ(fields[2], "5DGS") << c.name;  // 12208 is in the letters scheme 12203
      EXPECT_EQ(fields[11], "S") << c.name;
    }
    EXPECT_EQ(placed, 1000) << c.name;
    EXPECT_EQ(kinds, c.kinds) << c.name;
    EXPECT_EQ(value("SELECT count(DISTINCT left(f7,7)) FROM stgi1001 WHERE f7<>''"), "1000") << c.name;
    EXPECT_EQ(value("SELECT max(left(f7,7)) FROM stgi1001"), "0001000") << c.name;
    EXPECT_EQ(pave_testing::report_lines(nuvtest::read_file(root_->file("tmp/labels.txt"))).size(), 4u) << c.name;
  }
  EXPECT_FALSE(logged("Lost pieces"));
  EXPECT_FALSE(logged("Residual"));
}

// Step 11: with CLASS set a First-Class run writes its PS Form 3600 data,
// 1,000 pieces in it; without CLASS it writes none, and an earlier run's
// file does not stand for it.
TEST_F(PaveEntries, FirstClassRunWritesItsStatementOnlyWithAClass) {
  insert_coded(1000);
  std::snprintf(nuv_config.CLASS, sizeof nuv_config.CLASS, "%s", "FCM_LTRS");
  ASSERT_EQ(call(PAVE_FCM_LTRS, 0, 300), 1000) << log();
  const std::string statement = nuvtest::read_file(root_->file("tmp/pwiz.dat"));
  EXPECT_EQ(statement.rfind("3600R", 0), 0u) << statement;
  EXPECT_NE(statement.find("\t1000\t"), std::string::npos) << statement;
  nuv_config.CLASS[0] = '\0';
  ASSERT_EQ(call(PAVE_FCM_LTRS, 0, 300), 1000) << log();
  struct stat st {};
  EXPECT_NE(stat(root_->file("tmp/pwiz.dat").c_str(), &st), 0) << "no stale statement";
}

struct FlatTrayCase {
  const char* name;
  int32_t tray;
  int rows_12210;  // rows of a second ZIP5
  const char* log;
};

TEST_F(PaveEntries, FirstClassFlatsPlaceEveryPieceInTrays) {
  const FlatTrayCase cases[] = {
      // 5 full trays of 100; the 50 left are too few for a 5-digit tray and
      // go in a 3-digit tray of the entry SCF.
      {"leftover below the tray minimum", 100, 0, ""},
      // A tray of 15 cannot take a package of 17 split into bundles of 10:
      // the package is left for the residual step, never asked for again.
      {"tray maximum below two packages", 15, 17, "ERROR: nothing fits an empty container"},
  };
  for (const FlatTrayCase& c : cases) {
    exec("DELETE FROM stgi1001");
    insert_coded(550 - c.rows_12210);
    std::vector<pave_testing::stage_row> rows;
    for (int i = 0; i < c.rows_12210; ++i) rows.push_back({5000 + i, "****", "12210"});
    if (!rows.empty()) insert(rows);
    ASSERT_EQ(call(PAVE_FCM_FLTS, 0, c.tray), 550) << c.name << "\n" << log();
    long placed = 0;
    for (const auto& fields : report(*root_)) {
      ASSERT_EQ(fields.size(), 12u) << c.name;
      placed += line_pieces(fields, 6);
      EXPECT_EQ(std::stol(fields[10]), placed) << c.name;
    }
    EXPECT_EQ(placed, 550) << c.name;
    EXPECT_EQ(sequenced(), 550) << c.name;
    if (c.log[0] != '\0') {
      EXPECT_TRUE(logged(c.log)) << c.name;
    }
  }
  const auto lines = report(*root_);
  EXPECT_EQ(lines.front()[1], "5DG");
  EXPECT_FALSE(logged("Lost pieces"));
}

TEST_F(PaveEntries, LeftoverOfFullFlatTraysGoesToTheThreeDigitTray) {
  insert_coded(550);
  ASSERT_EQ(call(PAVE_FCM_FLTS, 0, 100), 550);
  const auto lines = report(*root_);
  ASSERT_EQ(lines.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i][1], "5DG");
    EXPECT_EQ(lines[i][6], "100");
  }
  EXPECT_EQ(lines[5][0], "6");
  EXPECT_EQ(lines[5][1], "3DG");
  EXPECT_EQ(lines[5][6], "50");  // a 5-digit package in a 3-digit tray
  EXPECT_EQ(lines[5][11], "S");
  EXPECT_FALSE(logged("ERROR Light"));  // the entry SCF's 3-digit tray may be short
  EXPECT_TRUE(logged("Flat tray minimum 71 (unless SCF) -- Flat tray maximum 100"));
  EXPECT_FALSE(logged("Residual"));
}

TEST_F(PaveEntries, FirstClassFlatsOfOneSchemeTrayEachZip5) {
  insert_coded(500);
  std::vector<pave_testing::stage_row> rows;
  for (int i = 0; i < 160; ++i) rows.push_back({5000 + i, "****", i < 80 ? "10001" : "10003"});
  insert(rows);  // one flats 5-digit scheme, two ZIP5s
  ASSERT_EQ(call(PAVE_FCM_FLTS, 0, 100), 660);
  std::vector<std::string> five_digit;
  for (const auto& fields : report(*root_)) {
    if (fields[3] == "10001" || fields[3] == "10003") {
      EXPECT_EQ(fields[1], "5DG");
      EXPECT_EQ(fields[4], fields[3]);
      EXPECT_EQ(fields[6], "80");
      EXPECT_EQ(fields[11], " ");  // not in the entry SCF
      five_digit.push_back(fields[3]);
    }
  }
  EXPECT_EQ(five_digit, (std::vector<std::string>{"10001", "10003"}));
}

TEST_F(PaveEntries, FailedSequenceWriteEndsTheRun) {
  insert_coded(500);
  exec("ALTER TABLE stgi1001 MODIFY f7 VARCHAR(5)");  // too short for a sequence
  EXPECT_EQ(call(PAVE_FCM_LTRS, 0, 300), 0);
  EXPECT_TRUE(logged("ERROR: Tray_FCM_LTRS"));
  EXPECT_EQ(call(PAVE_FCM_FLTS, 0, 300), 0);
  EXPECT_TRUE(logged("ERROR: Tray_FCM_FLTS"));
}

TEST_F(PaveEntries, StandardFlatsOfOneZipAreSackedAndSequenced) {
  insert_coded(500);
  EXPECT_EQ(call(PAVE_STD_FLTS, 0, 3125), 500) << log();
  EXPECT_TRUE(logged("5DG package size = 15 -- 3DG/ADC package size = 10"));
  EXPECT_TRUE(logged("IMb tracking base record"));
  EXPECT_EQ(sequenced(), 500);
}

// Rows marked ZIP+4-coded whose add-on is empty could carry no barcode:
// they are neither sequenced nor counted in the statement, whose pieces
// are those of the report lines.
TEST_F(PaveEntries, RowsWithoutAnAddOnAreNotPricedAtAutomationRates) {
  insert_coded(300);
  std::vector<pave_testing::stage_row> bare;
  for (int apk = 301; apk <= 340; ++apk) bare.push_back({apk, "****", "12208", "", "01"});
  insert(bare);
  std::snprintf(nuv_config.CLASS, sizeof nuv_config.CLASS, "%s", "STD_FLTS");
  ASSERT_EQ(call(PAVE_STD_FLTS, 0, 3125), 300) << log();
  EXPECT_EQ(sequenced(), 300);
  EXPECT_EQ(value("SELECT count(*) FROM stgi1001 WHERE apk>300 AND f7<>''"), "0");
  EXPECT_TRUE(logged("40 rows without a ZIP+4 routing code not loaded")) << log();
  long reported = 0;
  for (const auto& fields : report(*root_)) {
    ASSERT_EQ(fields.size(), 14u);
    reported += pave_testing::line_pieces(fields, 6, 6);
  }
  EXPECT_EQ(reported, 300);
  const std::string statement = nuvtest::read_file(root_->file("tmp/pwiz.dat"));
  EXPECT_EQ(statement.rfind("3602R", 0), 0u) << statement;
  EXPECT_NE(statement.find("\t300\t"), std::string::npos) << statement;
  EXPECT_EQ(statement.find("340"), std::string::npos) << statement;
}

struct RefusalCase {
  const char* name;
  pave_entry_fn* entry;
  int32_t tray;
  const char* mailer_id;
  const char* entry_zip;
  const char* log;
};

TEST_F(PaveEntries, RefusedBeforeLoading) {
  insert_coded(500);
  const RefusalCase cases[] = {
      {"7-digit Mailer ID", PAVE_FCM_LTRS, 300, "1234567", "12208", "ERROR: IMb Mailer ID"},
      {"weight 0", PAVE_STD_FLTS, 0, "123456", "12208", "ERROR: Sack limits must be greater than zero."},
      {"negative weight", PAVE_PER_FLTS, -3125, "123456", "12208", "sack_limits() ERROR:"},
      {"tray limit 0", PAVE_PER_LTRS, 0, "123456", "12208", "letter_tray_limits() ERROR:"},
      {"flat tray 1", PAVE_FCM_FLTS, 1, "123456", "12208", "flat_tray_limits() ERROR:"},
      {"4-digit entry ZIP", PAVE_FCM_LTRS, 300, "123456", "1220", "ERROR: Entry Zip(1220) is not 5 digits"},
      {"ZIP+4 entry ZIP", PAVE_STD_LTRS, 300, "123456", "12208-1001", "ERROR: Entry Zip(12208-1001)"},
      {"entry ZIP without SCF", PAVE_STD_LTRS, 300, "123456", "99999", "SCF ERROR: Entry Zip(99999)"},
  };
  for (const RefusalCase& c : cases) {
    exec("UPDATE stgi1001 SET f7='stale'");
    std::snprintf(nuv_config.MAILERID, sizeof nuv_config.MAILERID, "%s", c.mailer_id);
    std::snprintf(entry_zip_, sizeof entry_zip_, "%s", c.entry_zip);
    EXPECT_EQ(call(c.entry, 0, c.tray), 0) << c.name;
    EXPECT_TRUE(logged(c.log)) << c.name << "\n" << log();
    EXPECT_EQ(f7(1), "stale") << c.name;  // nothing was loaded
    EXPECT_STREQ(entry_zip_, c.entry_zip) << c.name;
  }
  int32_t one = 1;
  EXPECT_EQ(PAVE_FCM_LTRS(root_->path().c_str(), nullptr, &one, &one, &one, nullptr, nullptr, nullptr, "", "12208", ""),
            0);
  EXPECT_EQ(PAVE_FCM_LTRS(root_->path().c_str(), "", &one, nullptr, &one, nullptr, nullptr, nullptr, "", "12208", ""),
            0);
  EXPECT_TRUE(logged("ERROR: null argument"));
}

TEST_F(PaveEntries, StandardFlatsPackageSizeFollowsTheWeight) {
  insert_coded(200);
  EXPECT_EQ(call(PAVE_STD_FLTS, 0, 3125), 200);
  EXPECT_TRUE(logged("5DG package size = 15 -- 3DG/ADC package size = 10"));
  EXPECT_TRUE(logged("minimum 48 (unless SCF) -- maximum 224"));
  EXPECT_EQ(call(PAVE_STD_FLTS, 0, 3126), 200);
  EXPECT_TRUE(logged("5DG package size = 10 -- 3DG/ADC package size = 10"));
}

TEST_F(PaveEntries, OptionBitsApplyWithAConfiguration) {
  insert_coded(200);  // no eLOT data
  nuvtest::write_file(root_->file("config.svc"), "SACK_MAX=50\n");
  EXPECT_EQ(call(PAVE_STD_LTRS, pave::kOptionCrisSort, 300, "WHERE erc LIKE '***%'", root_->file("config.svc").c_str()),
            0);
  EXPECT_TRUE(logged("200 records missing eLOT data"));
  EXPECT_EQ(nuv_config.CRIS_SORT, 1);
  // Without a configuration the bits leave the configuration as it is.
  EXPECT_EQ(call(PAVE_STD_LTRS, 0, 300, ""), 0);
  EXPECT_EQ(nuv_config.CRIS_SORT, 1);
  EXPECT_EQ(call(PAVE_STD_LTRS, 0, 300, "", root_->file("missing.svc").c_str()), 0);
  EXPECT_TRUE(logged("set_windows_pwiz_config()"));
}

TEST_F(PaveEntries, PeriodicalsNeedTheirZoneChartAndRunFiles) {
  insert_coded(200);
  EXPECT_EQ(call(PAVE_PER_FLTS, pave::kOptionNews, 1000), 0);
  EXPECT_TRUE(logged("LoadZoneChart() Failure") || logged("OPEN ERROR: "));
  EXPECT_EQ(sequenced(), 0);
  nuvtest::write_file(root_->file("USPSZONE.122"), "005---999    1\r\n");
  EXPECT_EQ(call(PAVE_PER_FLTS, 0, 1000), 200);
  std::filesystem::remove_all(root_->file("tmp"));
  EXPECT_EQ(call(PAVE_PER_LTRS, 0, 300), 0);
  EXPECT_TRUE(logged("init() ERROR: -7"));
}

}  // namespace

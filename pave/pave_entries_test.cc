// The six entries of the PAVE presort, called as the front end calls them,
// on the test database.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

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
  EXPECT_EQ(call(PAVE_STD_LTRS, 0, 300), 0);  // 499 reach the Standard Mail minimum of 200
  EXPECT_TRUE(logged("level steps of PAVE_STD_LTRS not built"));
  EXPECT_STREQ(entry_zip_, "12208");  // never written to
}

TEST_F(PaveEntries, LoadedListStopsBeforeTheLevelSteps) {
  insert_coded(500);
  for (pave_entry_fn* entry : {PAVE_FCM_LTRS, PAVE_FCM_FLTS}) {
    EXPECT_EQ(call(entry, 0, 300), 0);
  }
  EXPECT_TRUE(logged("level steps of PAVE_FCM_LTRS not built"));
  EXPECT_TRUE(logged("level steps of PAVE_FCM_FLTS not built"));
  EXPECT_TRUE(logged("5DG/3DG/ADC package size = 150"));
  EXPECT_TRUE(logged("Flat tray minimum 213 (unless SCF) -- Flat tray maximum 300"));
  EXPECT_TRUE(logged("IMb tracking base record"));
  EXPECT_EQ(sequenced(), 0);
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
  EXPECT_EQ(call(PAVE_STD_FLTS, 0, 3125), 0);
  EXPECT_TRUE(logged("5DG package size = 15 -- 3DG/ADC package size = 10"));
  EXPECT_TRUE(logged("minimum 48 (unless SCF) -- maximum 224"));
  EXPECT_EQ(call(PAVE_STD_FLTS, 0, 3126), 0);
  EXPECT_TRUE(logged("5DG package size = 10 -- 3DG/ADC package size = 10"));
  EXPECT_TRUE(logged("level steps of PAVE_STD_FLTS not built"));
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
  EXPECT_FALSE(logged("level steps of PAVE_PER_FLTS not built"));
  nuvtest::write_file(root_->file("USPSZONE.122"), "005---999    1\r\n");
  EXPECT_EQ(call(PAVE_PER_FLTS, 0, 1000), 0);
  EXPECT_TRUE(logged("level steps of PAVE_PER_FLTS not built"));
  std::filesystem::remove_all(root_->file("tmp"));
  EXPECT_EQ(call(PAVE_PER_LTRS, 0, 300), 0);
  EXPECT_TRUE(logged("init() ERROR: -7"));
}

}  // namespace

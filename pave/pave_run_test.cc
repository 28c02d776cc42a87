// The set-up steps of a PAVE run without a database: option bits, limits,
// the zone chart, zone texts and tag labels.
#include "pave/pave_run.h"

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "pave/pave_labels.h"
#include "pave/pave_test_support.h"
#include "presort/core/tag_label.h"

namespace {

using pave_testing::pave_root;
using pave_testing::test_run;

// Searches the whole log of that root, so a text logged by an earlier step of the same test
// matches too.
bool logged(const pave_root& root, const std::string& text) { return root.log().find(text) != std::string::npos; }

// The file sets NEWS and NON_PROFIT while the call leaves their bits clear, which shows that the
// bits are applied after the file is read.
TEST(PaveConfig, OptionBitsSetTheirValuesThroughTheConfiguration) {
  pave_root root;
  nuvtest::write_file(root.file("config.svc"), "NEWS=1\nNON_PROFIT=1\nSACK_MAX=30\n");
  // The options are 8 + 64 + 1 = 73; bit 1 belongs to no option and must change nothing.
  ASSERT_EQ(
      pave::set_windows_pwiz_config(root.file("config.svc").c_str(), pave::kOptionCards | pave::kOptionCrisSort | 1),
      0);
  EXPECT_EQ(nuv_config.NEWS, 0);  // bit 4 clear: the file's value is overruled
  EXPECT_EQ(nuv_config.CARDS, 1);
  EXPECT_EQ(nuv_config.NON_PROFIT, 0);
  EXPECT_EQ(nuv_config.NONMACHINABLE, 0);
  EXPECT_EQ(nuv_config.CRIS_SORT, 1);
  EXPECT_EQ(nuv_config.SACK_MAX, 40);  // the reader keeps it at 40 pounds or more
  EXPECT_EQ(pave::set_windows_pwiz_config(root.file("missing.svc").c_str(), 0), -1);
  EXPECT_TRUE(logged(root, "set_windows_pwiz_config()"));
}

// One limit argument with the outcome of the step. The log text need only occur somewhere in the
// log.
struct LetterCase {
  int32_t limit;
  bool emm;
  int result;
  // Filled by position: the fourth to seventh numbers are the ones compared, while the first three
  // and the last are not checked.
  pave::run_limits expected;  // tray max/min and 1-foot max/min
  const char* log;
};

TEST(PaveLimits, LetterTrays) {
  // Limit 300 gives 85 % = 255, half = 150, and 85 % of that = 127.5, cut to 127. Limit 1 leaves a
  // maximum of 1, but 0.85 and 0.5 are cut to 0, so the step fails.
  const LetterCase cases[] = {
      {300, false, 0, {0, 0, 0, 300, 255, 150, 127, 0},
       "Letter tray minimum 1ft. 127 2ft. 255 -- Letter tray maximum 1ft. 150 2ft. 300"},
      {300, true, 0, {0, 0, 0, 300, 255, 0, 0, 0}, "minimum 255 -- maximum 300"},
      {1, false, -1, {0, 0, 0, 1, 0, 0, 0, 0}, "big-tray min/max(0/1) small-tray min/max(0/0)"},
      {0, true, -1, {}, "EMM-tray min/max(0/0))"},
      {-40, false, -1, {0, 0, 0, -40, -34, -20, -17, 0}, "ERROR: Tray limits must be greater than zero."},
  };
  for (const LetterCase& c : cases) {
    // A new root for each case gives it an empty log, so a text of the case before cannot satisfy
    // the check.
    pave_root root;
    nuv_config.EMM_TRAY = c.emm;
    auto run = test_run(root, kClassFirstClass, kShapeLetter);
    EXPECT_EQ(pave::letter_tray_limits(*run, c.limit), c.result) << c.limit;
    // Compared for the failing cases too, because the step stores the limits before it rejects
    // them.
    EXPECT_EQ(run->limits.tray_max, c.expected.tray_max) << c.limit;
    EXPECT_EQ(run->limits.tray_min, c.expected.tray_min) << c.limit;
    EXPECT_EQ(run->limits.one_foot_max, c.expected.one_foot_max) << c.limit;
    EXPECT_EQ(run->limits.one_foot_min, c.expected.one_foot_min) << c.limit;
    EXPECT_TRUE(logged(root, c.log)) << root.log();
  }
}

// sack_max is the configured value in pounds before any raise, and weight is in ten-thousandths of
// a pound. The minimum is expected in both tray_min and container_min.
struct SackCase {
  mail_class cls;
  int32_t sack_max;
  int32_t weight;
  int result;
  int32_t minimum, maximum;
  const char* log;
};

TEST(PaveLimits, SacksAndFlatTrays) {
  // Weight 1250: 70 x 10000 / 1250 = 560 pieces at most, and 150000 / 1250 = 120 is below 125, so
  // 120 is the minimum. Weight 1000 would need 150, so 125 holds. The 30-pound case is counted
  // with 40 pounds, hence 400 and not 300.
  const SackCase cases[] = {
      {kClassStandard, 70, 1250, 0, 120, 560, "minimum 120 (unless SCF) -- maximum 560"},
      {kClassStandard, 70, 1000, 0, 125, 700, "minimum 125 (unless SCF) -- maximum 700"},
      {kClassStandard, 30, 1000, 0, 125, 400, "Sack maximum set to 40 pounds."},
      {kClassPeriodicals, 70, 1250, 0, 24, 560, "Sack Detail"},
      {kClassStandard, 70, 0, -1, 0, 0, "ERROR: Sack limits must be greater than zero."},
      {kClassPeriodicals, 70, -5, -1, 0, 0, "sack min/max(0/0)"},
  };
  for (const SackCase& c : cases) {
    pave_root root;
    // Set anew for each case, since sack_limits may write a raised value back to the global
    // configuration.
    nuv_config.SACK_MAX = c.sack_max;
    auto run = test_run(root, c.cls, kShapeFlat);
    EXPECT_EQ(pave::sack_limits(*run, c.weight), c.result) << c.weight;
    EXPECT_EQ(run->limits.tray_min, c.minimum) << c.weight;
    EXPECT_EQ(run->limits.container_min, c.minimum) << c.weight;
    EXPECT_EQ(run->limits.tray_max, c.maximum) << c.weight;
    EXPECT_TRUE(logged(root, c.log)) << root.log();
    if (c.sack_max < 40) {
      EXPECT_EQ(nuv_config.SACK_MAX, 40);
      EXPECT_TRUE(logged(root, "WARNING: Sack maximum weight must be at least 40 pounds."));
    }
  }
  // Flat trays get their own root, apart from the sack messages above.
  pave_root root;
  auto run = test_run(root, kClassFirstClass, kShapeFlat);
  EXPECT_EQ(pave::flat_tray_limits(*run, 100), 0);
  EXPECT_EQ(run->limits.container_min, 71);
  EXPECT_TRUE(logged(root, "Flat tray minimum 71 (unless SCF) -- Flat tray maximum 100"));
  // Runs on the same run and log as the call before; the 0/1 in the text tells its message from
  // the earlier one.
  EXPECT_EQ(pave::flat_tray_limits(*run, 1), -1);
  EXPECT_TRUE(logged(root, "tray min/max(0/1)"));
}

// A chart of "FROM---TO ZONE" lines.
std::string chart(const std::string& lines) { return "Zone chart of 122\r\n" + lines; }

// The result is 0 for a chart that covers the prefixes, -2 for one that leaves a gap.
struct ChartCase {
  const char* name;
  std::string text;
  int result;
};

TEST(PaveZoneChart, ListReaderVariant) {
  // The second chart lacks only prefix 100. In the third, the line with zone 9 ends the reading,
  // so 101 to 999 get no zone although their line follows.
  const ChartCase cases[] = {
      {"every prefix", chart("005---999    1\r\n"), 0},
      {"one prefix missing", chart("005---099    1\r\n101---999    2\r\n"), -2},
      {"zone 9 ends the parse", chart("005---099    1\r\n100    9\r\n101---999    2\r\n"), -2},
      // The heading is read as an entry from 5 (it breaks no rule here).
      {"no stop at the exceptions", chart("005---998    1\r\n5-Digit Exceptions\r\n---999    2\r\n"), 0},
      {"traced text is not traced", "Orvalis\r\n" + chart("005---999    3\r\n"), 0},
  };
  for (const ChartCase& c : cases) {
    pave_root root;
    // The suffix is the three-digit prefix of the entry ZIP, which is 12208 in these runs.
    nuvtest::write_file(root.file("USPSZONE.122"), c.text);
    auto run = test_run(root, kClassPeriodicals, kShapeFlat);
    EXPECT_EQ(pave::LoadZoneChart(*run, root.path()), c.result) << c.name;
    // Prefix 004 lies below the first range of each chart, and its zone must be 8 whether the load
    // succeeds or fails.
    EXPECT_EQ(run->zones.zone[4], 8) << c.name;  // a prefix not in use
    // A good chart must leave the log empty; a bad one must log both the failure and the hint.
    if (c.result == 0) {
      EXPECT_EQ(root.log(), "") << c.name;
    } else {
      EXPECT_TRUE(logged(root, "LoadZoneChart() Failure")) << c.name;
      EXPECT_TRUE(logged(root, "Hint: Load the USPS ZoneChart")) << c.name;
    }
  }
  // A directory that does not exist fails at the open with -1, apart from the -2 of an incomplete
  // chart.
  pave_root root;
  auto run = test_run(root, kClassPeriodicals, kShapeFlat);
  EXPECT_EQ(pave::LoadZoneChart(*run, root.path() + "/none"), -1);
  EXPECT_TRUE(logged(root, "OPEN ERROR: "));
}

TEST(PaveZoneText, PackageZones) {
  pave_root root;
  nuvtest::write_file(root.file("USPSZONE.122"), chart("005---099    4\r\n100---999    6\r\n"));
  auto run = test_run(root, kClassPeriodicals, kShapeFlat);
  // Does by hand the part of init that zone texts depend on, as init itself would also load a
  // list.
  ASSERT_EQ(resolve_entry_scf(run->tables, run->entry.zip, run->entry.scf), 0);
  run->entry.adc_code_text = "120";
  ASSERT_EQ(pave::LoadZoneChart(*run, root.path()), 0);
  struct ZoneCase {
    const char* zip;
    char in_county;
    const char* zone;
  } cases[] = {{"12208", 1, "ICD"}, {"12203", 1, "IC"}, {"12101", 0, "SCF"}, {"10001", 0, "6"}, {"06101", 0, "4"}};
  // 12208 is the entry ZIP and 12203 only in its county. 12101 is outside the county but shares
  // the entry SCF. 10001 and 06101 match no entry area and fall to the chart: prefix 100 is in the
  // range of zone 6, 061 in that of zone 4.
  for (const ZoneCase& c : cases) {
    PIECE piece;
    std::snprintf(piece.zip5, sizeof piece.zip5, "%s", c.zip);
    piece.in_county = c.in_county;
    EXPECT_EQ(pave::package_zone_text(*run, piece), c.zone) << c.zip;
  }
}

TEST(PaveLabels, TabFormOfTheSharedWriter) {
  pave_root root;
  auto run = test_run(root, kClassStandard, kShapeLetter);
  // Opened by hand because init is not run here, and before the writer is built from the run.
  run->labels = std::fopen(root.file("tmp/labels.txt").c_str(), "w");
  ASSERT_NE(run->labels, nullptr);
  tag_label_writer writer(pave::label_run_of(*run));
  PIECE first;
  std::snprintf(first.zip5, sizeof first.zip5, "12208");
  std::snprintf(first.route, sizeof first.route, "C012");
  // The numbers reappear in the label text: 140 pieces, tray 3, running total 420.
  container_tag tag{&first, LEVEL_AUTO_3DG, 140, 3, 420, false};
  // The destination is split at its last word, so "ALBANY NY" and "120" become separate fields.
  // The 544 shows up inside the barcode field, and '2' is printed as 2ft.
  EXPECT_EQ(writer.set_tag_label("ALBANY NY 120", "", 544, tag, '2'), kTagLabelOk);
  container_tag route{&first, LEVEL_CRD, 60, 4, 480, true};
  // No destination is passed: the line takes 12208 and C012 from the first piece, and ends with
  // the route where the other ends with AUTO.
  EXPECT_EQ(writer.Tray_LTR_TLBL(route, '1'), kTagLabelOk);
  // Closing writes out the buffered lines before the file is read back; the null pointer marks it
  // as closed, as fini does.
  std::fclose(run->labels);
  run->labels = nullptr;
  EXPECT_EQ(nuvtest::read_file(root.file("tmp/labels.txt")),
            "1200054401\tALBANY NY\t120\tSTD LTR 3D BC\tALBANY NY 12208\tTray 3 (2ft) Tot 140 (RT 420),AUTO\n"
            "1220855701\tALBANY NY\t12208\tSTD LTR BC LOT C012\tALBANY NY 12208\tTray 4 (1ft) Tot 60 (RT 480),C012\n");
}

}  // namespace

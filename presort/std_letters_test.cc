// The Standard Mail letters driver: the carrier-route tray arithmetic as
// tables, and whole runs of the presort program on hand-made lists over
// the hand-made labeling tables.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/std_letters.h"
#include "tests/support/piped_program.h"
#include "presort/driver_run_testing.h"
#include "tests/support/test_support.h"

namespace {

using presort_testing::list_part;

std::string trays_text(const std::vector<direct_tray>& trays) {
  std::string text;
  for (const direct_tray& t : trays) text += std::string(1, t.size) + ":" + std::to_string(t.pieces) + " ";
  return text;
}

TEST(StandardRouteTrays, DirectTraysKeepTenTogether) {
  const letter_tray_limits l = letter_tray_limits_of(500, false);  // 2-ft 425-500, 1-ft 212-250
  const letter_tray_limits emm = letter_tray_limits_of(500, true);
  const letter_tray_limits tiny = letter_tray_limits_of(12, false);  // 2-ft 10-12, 1-ft 5-6
  const struct {
    const letter_tray_limits* limits;
    int32_t remaining;
    const char* want;
  } cases[] = {
      {&l, 1003, "2:500 2:493 "},    // 3 over two trays raised to 10, kept for CR5 or CR3
      {&l, 930, "2:500 2:430 "},     // a remainder reaching the minimum is a tray
      {&l, 510, "2:500 "},           // 10 kept
      {&l, 300, "1:250 "},           // under the 2-ft minimum: one 1-ft tray, 50 kept
      {&l, 255, "1:245 "},           // taking 250 would leave 5: all but 10
      {&l, 230, "1:230 "},           // fits a 1-ft tray
      {&l, 212, ""},                 // not above the 1-ft minimum
      {&emm, 1003, "E:500 E:493 "},  // no 1-ft trays with EMM
      {&emm, 300, ""},
      {&tiny, 25, "2:12 2:3 "},     // 10 kept back from the last tray
      {&tiny, 15, "2:5 "},          // the 10 kept leave a tray of 5
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trays_text(std_direct_trays(*c.limits, c.remaining)), c.want) << c.remaining;
  }
}

TEST(StandardRouteTrays, DensityTakeAndLeftover) {
  EXPECT_EQ(std_density_code(300), 0);
  EXPECT_EQ(std_density_code(299), 1);
  EXPECT_EQ(std_density_code(125), 1);
  EXPECT_EQ(std_density_code(124), 2);
  EXPECT_FALSE(std_heavy_piece(1875));
  EXPECT_TRUE(std_heavy_piece(1876));

  const struct {
    int32_t pieces;
    int32_t room;
    int32_t want;
  } takes[] = {{50, 250, 50}, {260, 250, 250}, {255, 250, 245}, {15, 10, 0}, {19, 12, 0}, {40, 12, 12}};
  for (const auto& c : takes) EXPECT_EQ(std_route_take(c.pieces, c.room), c.want) << c.pieces << "/" << c.room;

  const letter_tray_limits l = letter_tray_limits_of(500, false);
  const letter_tray_limits emm = letter_tray_limits_of(500, true);
  const struct {
    const letter_tray_limits* limits;
    int32_t pieces;
    bool want;
  } leftovers[] = {
      {&l, 100, true},    // under the 1-ft minimum
      {&l, 230, false},   // one 1-ft tray
      {&l, 450, false},   // one 2-ft tray
      {&l, 300, true},    // a 1-ft tray of 250 leaves 50
      {&l, 720, false},   // 500, then 220 under the 1-ft maximum
      {&emm, 424, true},  // under the EMM minimum
      {&emm, 950, false}, // 500 and a last tray of 450
      {&emm, 600, true},  // 500 leaves 100
  };
  for (const auto& c : leftovers) {
    EXPECT_EQ(std_route_keeps_leftover(*c.limits, c.pieces), c.want) << c.pieces << (c.limits->emm ? " EMM" : "");
  }
}

class StandardLettersRun : public presort_testing::driver_run_test {
 protected:
  void config(const std::string& text) { driver_run_test::config("CLASS=STD_LTRS\n" + text); }

  // Runs the program: done, with outputs that agree. Returns the containers.
  int expect_done(int pieces, int records) {
    return driver_run_test::expect_done(run(), "Standard Letters", pieces, records);
  }

  static std::string summary_row(const char* title, int count) {
    char text[64];
    std::snprintf(text, sizeof text, "%-32s% 8d", title, count);
    return text;
  }
};

TEST_F(StandardLettersRun, CarrierRoutesDensitiesAndFiveDigitTrays) {
  config("PER_TRAY=500\nCRIS_SORT=YES\n");
  const int records = list({
      {1003, '7', "10001", "C001"},  // High Density Plus: direct trays of 500 and 493, 10 left for CR3
      {300, '7', "10001", "C002"},   // High Density Plus: a 1-ft direct tray of 250, 50 left
      {299, '7', "10002", "C001"},   // High Density: a 1-ft direct tray of 250
      {124, '7', "10003", "C001"},   // Basic, line of travel
      {9, '7', "10003", "C002"},     // too few for a route group: mixed AADC
      {160, '7', "12101"},           // one 1-ft tray
      {600, '7', "12102"},           // a 2-ft tray of 500 and a 1-ft tray of 100
  });
  EXPECT_EQ(expect_done(2495, records), 9);
  const std::string labels = output("labels.dat");
  for (const char* tray : {"Tray 1 (2ft) Tot 500 (RT 500)", "Tray 2 (2ft) Tot 493 (RT 993)", "Tray 3 (1ft) Tot 250",
                           "Tray 4 (1ft) Tot 250", "Tray 5 (1ft) Tot 233", "Tray 6 (1ft) Tot 160",
                           "Tray 7 (2ft) Tot 500", "Tray 8 (1ft) Tot 100", "Tray 9 (1ft) Tot 9 (RT 2495)"}) {
    EXPECT_NE(labels.find(tray), std::string::npos) << tray << "\n" << labels;
  }
  // Basic routes are line of travel; High Density (Plus) routes are not.
  int lot = 0;
  int wsh = 0;
  for (const std::string& l : lines(output("auto_list.csv"))) {
    lot += l.find("ECRLOT") != std::string::npos;
    wsh += l.find("ECRWSH") != std::string::npos;
  }
  EXPECT_EQ(lot, 124);
  EXPECT_EQ(wsh, 1003 + 300 + 299);
  const std::string report = output("q_rprt.txt");
  EXPECT_NE(report.find("STD Mail LTRS -- DMM 245.6 / 245.7"), std::string::npos);
  EXPECT_EQ(report.find("STD Mail LTRS -- DMM 245.5.3"), std::string::npos) << "no non-automation page";
  EXPECT_NE(report.find("AUTOMATION TOTALS   (HD+)"), std::string::npos);
  EXPECT_EQ(report.find("NON-AUTOMATION TOTALS"), std::string::npos);
  EXPECT_NE(report.find("493+"), std::string::npos) << "High Density Plus is marked";
  EXPECT_NE(report.find("10003 C001           124"), std::string::npos) << "Basic in the CR column";
  for (const std::string& row :
       {summary_row("ECR High Density Plus (HP)", 1303), summary_row("ECR High Density      (HD)", 299),
        summary_row("ECR Basic             (CR)", 124), summary_row("Automation 5-Digit    (5B)", 760),
        summary_row("Automation Mxd ADC    (MB)", 9), summary_row("Total", 2495)}) {
    EXPECT_NE(report.find(row), std::string::npos) << row << "\n" << report;
  }
  EXPECT_NE(log().find("Carrier Route package size = 10"), std::string::npos);
  EXPECT_NE(log().find("minimum 1ft. 212 2ft. 425 -- maximum 1ft. 250 2ft. 500"), std::string::npos);
}

// Small EMM trays, heavy pieces and every non-automation level: every piece
// is still placed once, and the report goes on into the non-automation page.
TEST_F(StandardLettersRun, EmmTraysHeavyPiecesAndNonAutomation) {
  config("PER_TRAY=28\nEMM_TRAY=YES\nCRIS_SORT=YES\nWSP_LBS=0.2\n");
  const int records = list({
      {45, '7', "10001", "C001"},  // an EMM direct tray of 28, 17 left
      {12, '7', "10001", "C002"},
      {30, '7', "10002", "C001"},  // an EMM direct tray of 20, 10 left
      {11, '7', "12101", "C001"},
      {200, '7', "12203"},  // scheme 12203
      {20, '2', "12208"},   // non-automation origin 3-digit
      {150, '1', "10001"},  // non-automation AADC
      {15, '1', "07001"},   // non-automation mixed
  });
  expect_done(483, records);
  EXPECT_NE(log().find("minimum 23 -- maximum 28"), std::string::npos) << log();
  EXPECT_NE(log().find("Presort 5DG/3DG/ADC package size = 150"), std::string::npos) << log();
  EXPECT_EQ(output("labels.dat").find("ft)"), std::string::npos);
  const std::string report = output("q_rprt.txt");
  for (const char* text : {"STD Mail LTRS -- DMM 245.5.3", "NON-AUTOMATION TOTALS", "5DGS", "CRD"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text;
  }
  // Heavy pieces: the 12 of route C002 that do not fit the CR5 tray wait for
  // the 3-digit tray, as the 10 left of 10002's route cannot make a tray.
  EXPECT_NE(report.find("E    CR3  100   10001 C002            12"), std::string::npos) << report;
}

TEST_F(StandardLettersRun, TheMinimumIsTwoHundredAutomationPieces) {
  config("PER_TRAY=500\n");
  list({{199, '7', "10001"}, {300, '1', "10001"}});
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation");
  EXPECT_EQ(end_.code, 1);

  list({{200, '7', "10001"}});
  expect_done(200, 200);
}

TEST_F(StandardLettersRun, UnwritableLabelsAbortTheRun) {
  config("PER_TRAY=500\n");
  list({{600, '7', "10001"}});
  expect_unwritable_output_aborts("labels.dat", "stdLetters");
}

}  // namespace

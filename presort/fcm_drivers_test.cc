// The First-Class drivers: tray limits and choices as tables, and whole
// runs of the presort program on hand-made lists over the hand-made
// labeling tables.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/fcm_flats.h"
#include "presort/fcm_letters.h"
#include "tests/support/piped_program.h"
#include "presort/driver_run_testing.h"
#include "tests/support/test_support.h"

namespace {

using presort_testing::list_part;

// Expected values follow truncating division. For 500 pieces, 85 % is 425, half is a 1-foot
// maximum of 250, and 85 % of that is 212.5, cut to 212. The case of 28 gives 23, 14 and 11, so
// rounding up would fail it.
TEST(LetterTrays, LimitsFromPiecesPerTray) {
  const struct {
    int32_t per_tray;
    bool emm;
    letter_tray_limits want;
  } cases[] = {
      {500, false, {425, 500, 212, 250, false}},
      {500, true, {425, 500, 0, 0, true}},
      {28, false, {23, 28, 11, 14, false}},
  };
  for (const auto& c : cases) {
    const letter_tray_limits l = letter_tray_limits_of(c.per_tray, c.emm);
    EXPECT_EQ(l.two_foot_min, c.want.two_foot_min) << c.per_tray;
    EXPECT_EQ(l.two_foot_max, c.want.two_foot_max) << c.per_tray;
    EXPECT_EQ(l.one_foot_min, c.want.one_foot_min) << c.per_tray;
    EXPECT_EQ(l.one_foot_max, c.want.one_foot_max) << c.per_tray;
  }
  EXPECT_EQ(flat_tray_limits_of(100).minimum, 71);
  EXPECT_EQ(flat_tray_limits_of(100).maximum, 100);
}

// The counts sit on both sides of each switch point: 250 and 251 at the 1-foot maximum, 424 and
// 425 at the 2-foot minimum, 211 and 212 at the 1-foot minimum. A want of 0 means that no tray is
// opened.
TEST(LetterTrays, ChoiceByLevelAndPiecesLeft) {
  const letter_tray_limits l = letter_tray_limits_of(500, false);
  const letter_tray_limits emm = letter_tray_limits_of(500, true);
  const struct {
    const letter_tray_limits* limits;
    int level;
    int64_t left;
    char want;
  } cases[] = {
      {&l, LEVEL_AUTO_5DGS, 600, '2'}, {&l, LEVEL_AUTO_5DGS, 100, '1'}, {&l, LEVEL_AUTO_AADC, 251, '2'},
      {&l, LEVEL_AUTO_AADC, 250, '1'}, {&l, LEVEL_PRS_AADC, 425, '2'},  {&l, LEVEL_PRS_AADC, 424, '1'},
      {&l, LEVEL_PRS_AADC, 212, '1'},  {&l, LEVEL_PRS_AADC, 211, 0},    {&emm, LEVEL_AUTO_5DG, 3, 'E'},
      {&emm, LEVEL_PRS_AADC, 424, 0},  {&emm, LEVEL_PRS_AADC, 425, 'E'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_letter_tray(*c.limits, c.level, c.left), c.want) << c.level << " " << c.left;
  }
  EXPECT_EQ(letter_tray_capacity(l, '1'), 250);
  EXPECT_EQ(letter_tray_capacity(l, '2'), 500);
  EXPECT_EQ(letter_tray_capacity(emm, 'E'), 500);
}

// Each want is the part of the run that fills acceptable trays. 1300 gives 500, 500 and 250 and
// leaves 50 out; 230 is taken entire because it lies between the 1-foot minimum and maximum. With
// EMM trays, 925 is 500 plus a tray of 425, exactly the minimum.
TEST(LetterTrays, NonAutomationAadcTakesWholeTraysOnly) {
  const letter_tray_limits l = letter_tray_limits_of(500, false);
  const letter_tray_limits emm = letter_tray_limits_of(500, true);
  const struct {
    const letter_tray_limits* limits;
    int64_t run;
    int64_t want;
  } cases[] = {
      {&l, 211, 0},   {&l, 212, 212},  {&l, 230, 230},   {&l, 450, 450},   {&l, 700, 500},
      {&l, 1300, 1250}, {&l, 1010, 1000}, {&emm, 424, 0}, {&emm, 700, 500}, {&emm, 925, 925},
  };
  for (const auto& c : cases) EXPECT_EQ(whole_tray_pieces(*c.limits, c.run), c.want) << c.run;
}

class FirstClassRun : public presort_testing::driver_run_test {
 protected:
  // The outputs agree with the done message, and pwiz.dat holds the 3600-R.
  void expect_outputs_agree(int containers, int pieces, int records) {
    // The qualified name is needed: this method hides the base one, so a plain call would call
    // itself without end.
    driver_run_test::expect_outputs_agree(containers, pieces, records);
    // With position 0, rfind can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(output("pwiz.dat").rfind("3600R\r\n", 0), 0u);
  }
};

TEST_F(FirstClassRun, LettersRunToDoneWithEveryPieceOnce) {
  config("PER_TRAY=500\n");
  const int records = list({
      {600, '7', "10001"},  // letters scheme 10001: a 2-foot tray of 500 and a 1-foot tray of 100
      {149, '7', "12203"},  // one short of a package: goes on to AADC 120
      {100, '7', "12101"},  // AADC 120 with the 149: one 2-foot tray, groups by prefix
      {100, '7', "12202"},
      {30, '7', "06101"},   // mixed AADC
      {20, '7', "07001"},
      {2, '0', "10001"},    // not selected: rejected
      {20, '2', "12208"},   // non-automation origin 3-digit
      {230, '1', "10001"},  // non-automation AADC 100: one whole 1-foot tray
      {15, '1', "07001"},   // non-automation mixed
  });
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "First-Class Letters");
  // The 1264 pieces are 600 + 349 + 50 automation and 20 + 230 + 15 non-automation, without the
  // two rejected records. The 600 take two trays and each of the other five sums takes one, which
  // makes seven.
  EXPECT_EQ(messages.back(), "-done- grps=7 pcs=1264 ") << log();
  EXPECT_EQ(end_.code, 0);
  expect_outputs_agree(7, 1264, records);
  EXPECT_NE(log().find("rejected=2"), std::string::npos);
  const std::string labels = output("labels.dat");
  // RT is the running total: 500 after the first tray, 600 after the second.
  for (const char* tray : {"Tray 1 (2ft) Tot 500 (RT 500)", "Tray 2 (1ft) Tot 100 (RT 600)", "(2ft) Tot 349",
                           "(1ft) Tot 50", "Tot 20", "(1ft) Tot 230", "Tot 15"}) {
    EXPECT_NE(labels.find(tray), std::string::npos) << tray << "\n" << labels;
  }
  const std::string report = output("q_rprt.txt");
  for (const char* text : {"First Class LTRS/CRDS -- DMM 235.6", "First Class LTRS/CRDS -- DMM 235.5.2",
                           "AUTOMATION TOTALS", "NON-AUTOMATION TOTALS", "Total FCM (letters or cards)"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text;
  }
  char totals[96];
  // Built with a fixed format because the column widths are part of the check. 600, 349 and 50 are
  // the 5-digit, AADC and mixed pieces, and 999 is their sum.
  std::snprintf(totals, sizeof totals, "%-38s% 8d% 8d% 8d% 8d% 10d", "AUTOMATION TOTALS", 600, 0, 349, 50, 999);
  EXPECT_NE(report.find(totals), std::string::npos) << report;
  EXPECT_NE(log().find("Letter Tray Detail"), std::string::npos);
}

TEST_F(FirstClassRun, EmmTraysOnly) {
  config("PER_TRAY=500\nEMM_TRAY=YES\n");
  list({{600, '7', "10001"}});
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  // Automation levels have no EMM minimum, so the 100 pieces left after the first 500 still get a
  // tray although 100 is below 425.
  EXPECT_EQ(messages.back(), "-done- grps=2 pcs=600 ") << log();
  const std::string labels = output("labels.dat");
  EXPECT_NE(labels.find("Tray 1 (EMM) Tot 500"), std::string::npos) << labels;
  EXPECT_NE(labels.find("Tray 2 (EMM) Tot 100"), std::string::npos) << labels;
  EXPECT_EQ(labels.find("ft)"), std::string::npos) << labels;
}

TEST_F(FirstClassRun, BelowTheMinimumAbortsAsInsufficient) {
  config("PER_TRAY=500\n");
  // The list holds 799 pieces, yet the run must abort: the 300 non-automation pieces do not make
  // up for automation being one short of 500.
  list({{499, '7', "10001"}, {300, '1', "10001"}});
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation");
  EXPECT_EQ(end_.code, 1);
}

TEST_F(FirstClassRun, UnwritableLabelsAbortTheRun) {
  config("PER_TRAY=500\n");
  list({{600, '7', "10001"}});
  expect_unwritable_output_aborts("labels.dat", "fcmLetters");
}

TEST_F(FirstClassRun, FlatsRunToDoneWithAnScfLightTray) {
  config("CLASS=FCM_FLTS\nPER_TRAY=100\n");
  const int records = list({
      {520, '7', "10001"},  // flats scheme 10001: trays of 100 and a last one of 20
      {60, '7', "12101"},   // 3-digit 121 of the entry SCF: a light tray
      {5, '7', "07001"},    // mixed ADC
      {12, '1', "10001"},   // non-automation 5-digit
  });
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "First-Class Flats");
  ASSERT_EQ(messages.back().rfind("-done- grps=", 0), 0u) << messages.back() << "\n" << log();
  EXPECT_EQ(end_.code, 0);
  // The tray count is read back from the done message and checked against the outputs; only the
  // piece total, 520 + 60 + 5 + 12 = 597, is fixed here.
  int containers = 0;
  int pieces = 0;
  ASSERT_EQ(std::sscanf(messages.back().c_str(), "-done- grps=%d pcs=%d", &containers, &pieces), 2);
  EXPECT_EQ(pieces, 597);
  expect_outputs_agree(containers, pieces, records);
  // 60 pieces are below the container minimum of 71 for trays of 100, so this message shows that
  // the entry SCF exception was applied.
  EXPECT_NE(log().find("SCF Light Container OK - "), std::string::npos) << log();
  const std::string report = output("q_rprt.txt");
  EXPECT_NE(report.find("First-Class Mail Flats -- DMM 235.8.5/8.7"), std::string::npos);
  EXPECT_NE(report.find("Total FCM Flats"), std::string::npos);
}

}  // namespace

// The Standard Mail letters driver: the carrier-route tray arithmetic as
// tables, and whole runs of the presort program on hand-made lists over
// the hand-made labeling tables.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/split_fields.h"
#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/core/rate_counts.h"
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

// pwiz.dat's fields, by line, split at ':'.
std::vector<std::vector<std::string>> statement_fields(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : lines) out.push_back(split_fields(line, ':'));
  return out;
}

// The counts of `rows` rows of `width` fields each from `first` on; an
// empty count field is 0.
std::vector<int> row_counts(const std::vector<std::string>& fields, size_t first, int rows, int width) {
  std::vector<int> counts;
  for (int i = 0; i < rows; ++i) {
    const size_t at = first + size_t(i * width);
    counts.push_back(at < fields.size() && !fields[at].empty() ? std::stoi(fields[at]) : 0);
  }
  return counts;
}

// One letters list priced with the SCF discount and without it. Its
// pieces by rate and SCF (the entry 12208 is in SCF 120, with 121 and 122):
//   rate  pieces  at the SCF  of them for the entry ZIP5
//   HP    320     320         320   (12208 C001)
//   HD    280     150         0     (12101 C002; 10001 C001 outside)
//   CR    90      40          40    (12208 C003; 10003 C001 outside)
//   5B    360     200               (scheme 12203; 10002 outside)
//   AB    320     160               (AADC 120; AADC 070 outside)
//   MB    30
//   AD    210     50                (origin 3-digit; AADC 100 outside)
//   MD    20
// Letters blocks have no DDU rows: the entry ZIP5's route pieces are DSCF
// pieces. (Letters over a quarter pound, which the statement would price as
// flats with DDU rows, are refused by the presort plan.)
TEST_F(StandardLettersRun, StatementRowsAddUpToTheRatesPieces) {
  const std::vector<list_part> parts = {
      {320, '7', "12208", "C001"}, {150, '7', "12101", "C002"}, {40, '7', "12208", "C003"},
      {130, '7', "10001", "C001"}, {50, '7', "10003", "C001"},  {200, '7', "12203"},
      {160, '7', "10002"},         {80, '7', "07001"},          {80, '7', "07101"},
      {100, '7', "12101"},         {60, '7', "12201"},          {30, '7', "06001"},
      {50, '2', "12208"},          {160, '1', "10001"},         {20, '1', "07001"},
  };
  const struct {
    const char* name;
    const char* config;
    std::vector<int> automation, presort, route;
  } cases[] = {
      {"scf", "SCF_DISCOUNT=YES\n", {160, 0, 160, 30, 200, 0, 160}, {160, 20, 50}, {0, 130, 50, 320, 150, 40}},
      {"no_scf", "", {360, 0, 320, 30, 0, 0, 0}, {210, 20, 0}, {320, 280, 90, 0, 0, 0}},
      // Heavy pieces (over 3 ounces) change the route trays, not the rates.
      {"heavy_scf", "SCF_DISCOUNT=YES\nWSP_LBS=0.2188\n", {160, 0, 160, 30, 200, 0, 160}, {160, 20, 50},
       {0, 130, 50, 320, 150, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config(std::string("PER_TRAY=500\nCRIS_SORT=YES\n") + c.config);
    const int records = list(parts);
    expect_done(1630, records);
    const std::vector<std::vector<std::string>> f = statement_fields(lines(output("pwiz.dat")));
    ASSERT_EQ(f.size(), 12u) << output("pwiz.dat");
    EXPECT_EQ(f[0][0], "3602R");
    EXPECT_EQ(f[1][17], "x") << "the letters mark";
    EXPECT_EQ(f[1][26], "1630") << "total pieces";
    EXPECT_EQ(row_counts(f[2], 0, 7, 2), c.automation);
    EXPECT_EQ(row_counts(f[3], 0, 3, 2), c.presort);
    EXPECT_EQ(row_counts(f[4], 0, 6, 2), c.route);
    // Each row is the regular rate times its pieces, as "dollars.mills".
    const int rates[] = {330, 365, 365, 385, 295, 330, 330};
    for (int i = 0; i < 7; ++i) {
      const int mills = rates[i] * c.automation[size_t(i)];
      char amount[32] = "";
      if (mills != 0) std::snprintf(amount, sizeof amount, "%d.%03d", mills / 1000, mills % 1000);
      EXPECT_EQ(f[2][size_t(2 * i + 1)], amount) << "row " << i + 1;
    }
    // The grand total is the sum of the letters rows' amounts.
    int64_t mills = 0;
    for (const auto& [line, rows] : {std::pair{2, 7}, {3, 3}, {4, 6}}) {
      for (int i = 0; i < rows; ++i) {
        const std::string& amount = f[size_t(line)][size_t(2 * i + 1)];
        if (!amount.empty()) mills += std::llround(std::stod(amount) * 1000);
      }
    }
    char grand[32];
    std::snprintf(grand, sizeof grand, "$%lld.%03lld", static_cast<long long>(mills / 1000),
                  static_cast<long long>(mills % 1000));
    EXPECT_EQ(f[1][43], grand);
    EXPECT_EQ(row_counts(f[7], 0, 7, 2), std::vector<int>(7, 0)) << "no flats rows";
    EXPECT_EQ(row_counts(f[9], 0, 9, 2), std::vector<int>(9, 0)) << "no flats rows";
  }
}

// The run's counters: route pieces (HP, HD, CR) at the SCF for the entry
// ZIP5 are also destination delivery unit pieces, in letters and flats.
TEST(StandardRateCounts, DduCountsOnlyRoutePiecesAtTheScfForTheEntryZip5) {
  const struct {
    int column;
    bool scf, entry_zip5;
    int64_t column_count, scf_count, ddu_count;
  } cases[] = {
      {kRateHP, true, true, 7, 7, 7},    {kRateCR, true, true, 7, 7, 7},   {kRateHD, true, false, 7, 7, 0},
      {kRateHD, false, true, 7, 0, 0},   {kRate5B, true, true, 7, 7, 0},   {kRateAD, true, true, 7, 7, 0},
  };
  for (const auto& c : cases) {
    rate_counts counts;
    EXPECT_TRUE(counts.add(c.column, 7, c.scf, c.entry_zip5));
    EXPECT_EQ(counts[c.column], c.column_count) << c.column;
    EXPECT_EQ(counts[kRateScfOffset + c.column], c.scf_count) << c.column;
    EXPECT_EQ(c.column <= kRateCR ? counts[kRateDduOffset + c.column] : 0, c.ddu_count) << c.column;
    int64_t all = 0;
    for (int i = 0; i < kRateCountSlots; ++i) all += counts[i];
    EXPECT_EQ(all, c.column_count + c.scf_count + c.ddu_count) << "nothing counted elsewhere";
  }
  rate_counts counts;
  EXPECT_FALSE(counts.add(kRateColumns, 7, true, true));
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

TEST_F(StandardLettersRun, UnwritableOutputsAbortTheRun) {
  config("PER_TRAY=500\n");
  list({{600, '7', "10001"}});
  for (const char* file : {"labels.dat", "pwiz.dat"}) {
    SCOPED_TRACE(file);
    expect_unwritable_output_aborts(file, "stdLetters");
  }
}

// Standard Mail runs read back by the presort check: a good run passes, and
// each damaged copy of it (one file's text replaced) is refused with its
// reason, or, where the damage is one the log explains, still passes.
class StandardMailCheck : public presort_testing::driver_run_test {
 protected:
  struct damage {
    const char* name;
    const char* file;
    const char* from;  // replaced once
    const char* to;
    const char* reason;  // "" when the check still passes
  };

  // Presorts `parts` under `config` from the entry 12001 (its mixed trays
  // and sacks are labelled from the L201A line of 120); the check passes and
  // counts the run.
  void expect_checked(const std::string& config, const std::vector<list_part>& parts, int pieces) {
    driver_run_test::config("ORIGIN=ALBANY NY 12001\n" + config);
    const int records = list(parts);
    const std::vector<std::string> messages = run();
    ASSERT_FALSE(messages.empty());
    ASSERT_EQ(messages.back().rfind("-done- ", 0), 0u) << messages.back() << "\n" << log();
    const presort_check_result r = presort_check(job_file(""), tables_folder());
    ASSERT_TRUE(r.ok) << r.violation << "\n" << output("labels.dat");
    EXPECT_EQ(r.records, records);
    EXPECT_EQ(r.presorted, pieces);
    EXPECT_EQ(presort_check_line(r).rfind("ok records=", 0), 0u);
  }

  void expect_damages(const std::vector<damage>& damages) {
    for (const damage& d : damages) {
      SCOPED_TRACE(d.name);
      const std::string copy = dir_.path() + "/" + d.name;
      std::filesystem::copy(dir_.path() + "/job", copy, std::filesystem::copy_options::recursive);
      const std::string path = copy + "/presort/" + d.file;
      std::string text = nuvtest::read_file(path);
      const size_t at = text.find(d.from);
      ASSERT_NE(at, std::string::npos) << d.from << " not in " << d.file;
      text.replace(at, std::strlen(d.from), d.to);
      nuvtest::write_file(path, text);
      const presort_check_result r = presort_check(copy, tables_folder());
      if (d.reason[0] == '\0') {
        EXPECT_TRUE(r.ok) << r.violation;
      } else {
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.violation.find(d.reason), std::string::npos) << r.violation;
      }
    }
  }
};

// Letters: direct (557), 5-digit (564) and 3-digit (565) carrier-route
// trays, 5-digit (542), scheme (541), AADC (545), mixed (546) and the
// non-automation trays (555, 558, 560).
TEST_F(StandardMailCheck, LettersPassAndDamagesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(expect_checked("CLASS=STD_LTRS\nPER_TRAY=500\nCRIS_SORT=YES\nSCF_DISCOUNT=YES\n",
                 {
                     {1003, '7', "10001", "C001"},  // direct trays of 500 and 493; 10 to a 3-digit route tray
                     {130, '7', "10003", "C001"},   // with C002 a 5-digit route tray of 230
                     {100, '7', "10003", "C002"},
                     {40, '7', "12208", "C003"},    // a 3-digit route tray
                     {160, '7', "12101"},           // a 5-digit 1-foot tray
                     {600, '7', "12202"},           // 5-digit trays of 500 and 100
                     {200, '7', "12203"},           // scheme 12203
                     {80, '7', "07001"},            // AADC 070
                     {80, '7', "07101"},
                     {30, '7', "06001"},            // mixed AADC
                     {50, '2', "12208"},            // origin 3-digit
                     {160, '1', "10001"},           // non-automation AADC
                     {20, '1', "07001"},            // non-automation mixed
                 },
                 2653));
  expect_damages({
      {"route_tray_elsewhere", "labels.dat", ":10001:STD LTR BC WSH", ":10002:STD LTR BC WSH", "is not for 10002"},
      {"route5_tray_elsewhere", "labels.dat", ":10003:STD LTR 5D CR-RT", ":10004:STD LTR 5D CR-RT", "is not for 10004"},
      {"route3_tray_elsewhere", "labels.dat", ":100:STD LTR 3D CR-RT", ":101:STD LTR 3D CR-RT", "is not for 101"},
      {"route_pieces_in_5digit_tray", "labels.dat", "1000155701:", "1000154201:", "has OEL ***** ECRWSH"},
      {"route_tray_over_maximum", "ravov.log", "maximum 1ft. 250 2ft. 500", "maximum 1ft. 250 2ft. 499",
       "CIN 557 Tot 500 above the maximum 499"},
      {"five_digit_tray_elsewhere", "labels.dat", ":12101:STD LTR 5D BC", ":12103:STD LTR 5D BC", "is not for 12103"},
      {"package_size_raised", "ravov.log", "5DG/3DG/ADC package size = 150", "5DG/3DG/ADC package size = 170",
       "holds 160 pieces, below the package size 170"},
  });
}

// Flats: direct (588) and 5-digit (586) carrier-route sacks, scheme and
// 5-digit sacks (572), an SCF-light 3-digit sack (573), mixed ADC (575)
// and non-automation sacks (578, 582). Sack minimum 75, maximum 200.
TEST_F(StandardMailCheck, FlatsPassAndDamagesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(expect_checked("CLASS=STD_FLTS\nWSP_LBS=0.2\nSACK_MAX=40\nCRIS_SORT=YES\n",
                 {
                     {450, '7', "10001", "C001"},  // direct sacks of 150
                     {20, '7', "10001", "C002"},   // a 5-digit route sack
                     {300, '7', "10003"},          // scheme 10001: sacks of 200 and 100
                     {40, '7', "12101"},           // 3-digit 121 of the entry SCF: a light sack
                     {100, '7', "07001"},          // a 5-digit sack
                     {12, '7', "06001"},           // 3-digit packages in the mixed ADC sack
                     {12, '7', "06101"},
                     {5, '7', "07101"},
                     {80, '1', "10001"},  // non-automation 5-digit
                     {12, '1', "07001"},  // non-automation mixed
                 },
                 1031));
  expect_damages({
      {"sack_over_maximum", "ravov.log", "-- maximum 200", "-- maximum 149",
       "CIN 588 Tot 150 above the sack maximum 149"},
      // A heavy carrier-route split may exceed the maximum, other sacks not:
      // the next sack over it is refused.
      {"heavy_split_logged", "ravov.log", "-- maximum 200", "-- maximum 149\nHEAVY WARNING sacks (1-6)",
       "CIN 572 Tot 200 above the sack maximum 149"},
      {"scf_light_not_logged", "ravov.log", "SCF Light Container OK", "SCF Light Container",
       "CIN 573 Tot 40 below the sack minimum 75"},
      {"sack_minimum_raised", "ravov.log", "minimum 75 (unless", "minimum 101 (unless",
       "CIN 572 Tot 100 below the sack minimum 101"},
      {"route_sack_elsewhere", "labels.dat", ":10001:STD FLTS CR-RTS", ":10002:STD FLTS CR-RTS", "is not for 10002"},
      {"five_digit_package_size", "ravov.log", "5DG package size = 15 --", "5DG package size = 101 --",
       "package ***** 5-DIGIT 07001 holds 100 pieces, below the package size 101"},
      {"three_digit_package_size", "ravov.log", "3DG/ADC package size = 10", "3DG/ADC package size = 13",
       "package ***** 3-DIGIT 060 holds 12 pieces, below the package size 13"},
  });
}

}  // namespace

// The Periodicals letters driver: direct carrier-route trays as a table,
// and whole runs of the presort program with a zone chart over the
// hand-made labeling tables.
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
#include "presort/per_letters.h"
#include "tests/support/piped_program.h"
#include "presort/driver_run_testing.h"
#include "tests/support/test_support.h"

namespace {

using presort_testing::list_part;

TEST(PeriodicalsRoutes, DirectTraysLeaveWholePackages) {
  const letter_tray_limits l = letter_tray_limits_of(500, false);
  const letter_tray_limits emm = letter_tray_limits_of(500, true);
  const letter_tray_limits small = letter_tray_limits_of(28, false);
  const struct {
    const letter_tray_limits* limits;
    int32_t route;
    std::vector<std::pair<int32_t, char>> want;
  } cases[] = {
      {&l, 503, {{497, '2'}, {6, '1'}}},
      {&l, 1003, {{500, '2'}, {497, '2'}, {6, '1'}}},
      {&l, 1000, {{500, '2'}, {500, '2'}}},
      {&l, 30, {{30, '1'}}},
      {&l, 24, {{24, '1'}}},
      {&l, 20, {}},
      {&l, 300, {{300, '2'}}},
      {&emm, 503, {{497, 'E'}, {6, 'E'}}},
      {&small, 30, {{24, '2'}, {6, '1'}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int32_t, char>> got;
    for (const direct_tray& d : per_direct_trays(*c.limits, c.route)) got.emplace_back(d.pieces, d.size);
    EXPECT_EQ(got, c.want) << c.route;
  }
  EXPECT_EQ(per_density_column(124), 2);
  EXPECT_EQ(per_density_column(125), 1);
}

class PeriodicalsLettersRun : public presort_testing::driver_run_test {
 protected:
  void config(const std::string& text, bool chart = true) {
    driver_run_test::config(std::string("CLASS=PER_LTRS\n") +
                            (text.find("PER_TRAY") == std::string::npos ? "PER_TRAY=500\n" : "") + text);
    if (chart) nuvtest::write_file(dir_.file("root/USPSZONE.122"), presort_testing::zone_chart("122"));
  }

  // The outputs agree with the done message; Periodicals write no
  // statement data.
  void expect_outputs_agree(int containers, int pieces) {
    driver_run_test::expect_outputs_agree(containers, pieces);
    EXPECT_EQ(output("pwiz.dat"), "") << "Periodicals write no statement data";
  }
};

TEST_F(PeriodicalsLettersRun, EveryPieceOnceWithZonesAndSummaries) {
  config("PUBNAM=THE WEEKLY\n");
  list({
      {600, '7', "10001"},  // letters scheme 10001: trays of 500 and 100, zone 5
      {80, '7', "12101"},   // 3-digit 121 of the entry SCF: grouped though short, column AB
      {30, '7', "06101"},   // mixed AADC with 07001: zones 4 and 6
      {20, '7', "07001"},
      {30, '1', "10001"},   // non-automation 5-digit pack of 30
      {10, '1', "12203"},   // non-automation 3-digit of the entry SCF: a light tray
      {8, '1', "07001"},    // non-automation mixed ADC
  });
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "Periodical Letters");
  int containers = 0;
  int pieces = 0;
  ASSERT_EQ(std::sscanf(messages.back().c_str(), "-done- grps=%d pcs=%d", &containers, &pieces), 2)
      << messages.back() << "\n" << log();
  EXPECT_EQ(end_.code, 0);
  EXPECT_EQ(pieces, 778);
  expect_outputs_agree(containers, pieces);
  EXPECT_NE(log().find("SCF Light Container OK - "), std::string::npos) << log();

  const std::string report = output("q_rprt.txt");
  for (const char* text : {"PER LTRS -- DMM 707.23/707.24", "PER LTRS -- Non-automated DMM 707.22", "THE WEEKLY",
                           "Rate Summary                      Pieces", "Non-Auto",
                           "       DDU COUNTY   DSCF   DADC    1/2      3      4      5      6      7      8"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text;
  }
  char row[96];
  std::snprintf(row, sizeof row, "%-32s% 8d", "Automation ADC     (AB)", 80);
  EXPECT_NE(report.find(row), std::string::npos) << report;
  std::snprintf(row, sizeof row, "%-32s% 8d", "Total", 778);
  EXPECT_NE(report.find(row), std::string::npos) << report;
  // The zone summary's class sums: 1/2 for 121 and 122, 4 and 6 for the
  // mixed pieces, 5 for 100.
  std::snprintf(row, sizeof row, "   %7d%7d%7d%7d%7d%7d%7d%7d%7d%7d%7d", 0, 0, 0, 0, 90, 0, 30, 630, 28, 0, 0);
  EXPECT_NE(report.find(row), std::string::npos) << report;
  // Every portion here falls in one zone class: no mixed container is listed.
  EXPECT_FALSE(std::filesystem::exists(job_file("presort/m_rprt.txt")));
}

TEST_F(PeriodicalsLettersRun, MinimumIsTwoHundredAutomationPieces) {
  const struct {
    int automation;
    bool done;
  } cases[] = {{199, false}, {200, true}};
  for (const auto& c : cases) {
    config("");
    list({{c.automation, '7', "10001"}, {50, '1', "10001"}});
    const std::vector<std::string> messages = run();
    ASSERT_FALSE(messages.empty());
    if (c.done) {
      EXPECT_EQ(messages.back().rfind("-done- grps=", 0), 0u) << messages.back() << "\n" << log();
      EXPECT_EQ(end_.code, 0);
    } else {
      EXPECT_EQ(messages.back(), "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation");
      EXPECT_EQ(end_.code, 1);
    }
  }
}

TEST_F(PeriodicalsLettersRun, WithoutZoneChartTheHintAborts) {
  config("", false);
  list({{300, '7', "10001"}});
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().rfind("-abort- Hint: Load the USPS ZoneChart (See page 12 ", 0), 0u) << messages.back();
  EXPECT_EQ(end_.code, 1);
}

TEST_F(PeriodicalsLettersRun, UnwritableLabelsAbortTheRun) {
  config("");
  list({{300, '7', "10001"}});
  expect_unwritable_output_aborts("labels.dat", "perLetters");
}

TEST_F(PeriodicalsLettersRun, EmmTraysAndSmallTraysPlaceEveryPiece) {
  for (const char* settings : {"EMM_TRAY=YES\n", "PER_TRAY=28\n"}) {
    config(settings);
    list({{250, '7', "10001"}, {40, '7', "06101"}, {45, '1', "10001"}, {7, '1', "07001"}});
    const std::vector<std::string> messages = run();
    ASSERT_FALSE(messages.empty());
    int containers = 0;
    int pieces = 0;
    ASSERT_EQ(std::sscanf(messages.back().c_str(), "-done- grps=%d pcs=%d", &containers, &pieces), 2)
        << settings << messages.back() << "\n" << log();
    EXPECT_EQ(pieces, 342) << settings;
    expect_outputs_agree(containers, pieces);
  }
}

}  // namespace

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
#include "presort/per_run.h"
#include "presort/presort_check.h"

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

TEST(PeriodicalsClass, OptionBitsGiveTheClassCode) {
  const struct {
    int options;
    mail_class want;
  } cases[] = {
      {6, kClassPeriodicalsNews},
      {4, kClassPeriodicalsNews},
      {2, kClassPeriodicals},
      {0, kClassPeriodicals},
  };
  for (const auto& c : cases) {
    class_run run;
    run.options = c.options;
    run.cls = kClassFirstClass;  // what the driver is given does not decide it
    const class_run own = per_class_run(run);
    EXPECT_EQ(own.cls, c.want) << c.options;
    EXPECT_EQ(own.output.cls, c.want) << c.options;
  }
}

// One tray of a report's automation pages: its level text, size letter
// and pieces (the lines it holds summed).
struct report_tray {
  std::string level;
  char size;
  int pieces;
  bool operator==(const report_tray&) const = default;
};

std::ostream& operator<<(std::ostream& out, const report_tray& t) {
  return out << t.level << " '" << t.size << "' " << t.pieces;
}

// The trays of a Periodicals letters report's automation or
// non-automation pages, in order. A tray's first line has its number at 0,
// its size at 6 and its level at 11; the lines after it are blank up to
// the destination; counts stand from column 36 (non-automation: 41, after
// the zone code) to 72.
std::vector<report_tray> report_trays(const std::vector<std::string>& lines, bool nonautomation) {
  std::vector<report_tray> trays;
  bool in_nonautomation = false;
  for (const std::string& l : lines) {
    if (l.rfind("PER LTRS -- Non-automated", 0) == 0) in_nonautomation = true;
    if (in_nonautomation != nonautomation || l.size() < 80 || l.rfind("TOTALS", 0) == 0) continue;
    const bool first =
        l[0] >= '1' && l[0] <= '9' && l.substr(0, 6).find_first_not_of("0123456789 ") == std::string::npos;
    const bool more = !trays.empty() && l.find_first_not_of(' ') >= 22 && l[79] >= '0' && l[79] <= '9';
    if (!first && !more) continue;
    if (first) {
      std::string level = l.substr(11, 5);
      level.erase(level.find_last_not_of(' ') + 1);
      trays.push_back({level, l[6], 0});
    }
    const size_t from = nonautomation ? 41 : 36;
    std::istringstream counts(l.substr(from, 73 - from));
    for (int n = 0; counts >> n;) trays.back().pieces += n;
  }
  return trays;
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

// A piece to 00012 (prefix 000 is not in use, so it has no zone) is
// rejected with its reason instead of ending the run.
TEST_F(PeriodicalsLettersRun, PieceOfPrefixNotInUseIsRejected) {
  config("");
  const int records = list({{250, '7', "10001"}, {1, '7', "00012"}, {30, '1', "10001"}});
  presort_testing::driver_run_test::expect_done(run(), "Periodical Letters", records - 1, records);
  EXPECT_EQ(output("rejects.csv"), "251,251,4,no zone for ZIP prefix\r\n");
  EXPECT_NE(log().find("no zone for ZIP prefix"), std::string::npos) << log();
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

// Carrier-route trays: direct trays keep whole packages of 6, a short
// route goes to a 5-digit route tray unless a later route of its prefix
// would leave pieces for a 3-digit route tray.
TEST_F(PeriodicalsLettersRun, RouteTraysKeepPackagesOfSix) {
  const struct {
    const char* name;
    const char* settings;
    std::vector<list_part> routes;
    std::vector<report_tray> want;
  } cases[] = {
      {"route of 503", "", {{503, '7', "12208", "C001"}}, {{"CRD", '2', 497}, {"CRD", '1', 6}}},
      {"route of 503, EMM", "EMM_TRAY=YES\n", {{503, '7', "12208", "C001"}}, {{"CRD", 'E', 497}, {"CRD", 'E', 6}}},
      {"routes of 30 and 20",
       "",
       {{30, '7', "12208", "C001"}, {20, '7', "12208", "C002"}},
       {{"CRD", '1', 30}, {"CR5", '1', 20}}},
      {"route of 6 forms a group, 5 not",
       "",
       {{6, '7', "12203", "C001"}, {5, '7', "12203", "C002"}},
       {{"CR5", '1', 6}}},
      {"a later route of the prefix keeps pieces",
       "",
       {{20, '7', "12203", "C001"}, {10, '7', "12208", "C001"}},
       {{"CR3", '1', 30}}},
      {"a route of 300", "", {{300, '7', "12208", "C001"}}, {{"CRD", '2', 300}}},
      // 2-foot trays of 28, 1-foot of 14: a split leaves 6 behind; a tray
      // with less than 6 places left closes.
      {"split keeps 6",
       "PER_TRAY=28\n",
       {{20, '7', "12208", "C001"}, {13, '7', "12208", "C002"}},
       {{"CR5", '2', 27}, {"CR5", '1', 6}}},
      {"tray closes under 6 places",
       "PER_TRAY=28\n",
       {{12, '7', "12208", "C001"}, {11, '7', "12208", "C002"}, {9, '7', "12208", "C003"}},
       {{"CR5", '2', 23}, {"CR5", '1', 9}}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(job_file("presort"));
    config(std::string("CRIS_SORT=YES\n") + c.settings);
    std::vector<list_part> parts = c.routes;
    parts.push_back({200, '7', "10001"});  // the class minimum, in 5-digit trays
    const int records = list(parts);
    presort_testing::driver_run_test::expect_done(run(), "Periodical Letters", records, records);
    std::vector<report_tray> routes;
    for (const report_tray& t : report_trays(lines(output("q_rprt.txt")), false)) {
      if (t.level.rfind("CR", 0) == 0) routes.push_back(t);
    }
    EXPECT_EQ(routes, c.want) << c.name << "\n" << output("q_rprt.txt");
  }
}

// Pieces of one mixed AADC group in two zones: the tray line shows "M",
// m_rprt.txt lists the container with its pieces by zone, and the zone
// summary counts each piece in its own zone.
TEST_F(PeriodicalsLettersRun, MixedZoneContainerIsListed) {
  config("");
  nuvtest::write_file(dir_.file("root/USPSZONE.122"),
                      "ZONE CHART FOR 122\r\n005---099    4\r\n100---100    5\r\n101---119    3\r\n"
                      "120---129    1\r\n130---999    8\r\n2009\r\n");
  const int records = list({{200, '7', "12208"}, {30, '7', "10001"}, {20, '7', "10101"}});
  const int containers = presort_testing::driver_run_test::expect_done(run(), "Periodical Letters", records, records);
  ASSERT_GT(containers, 0);
  const std::vector<std::string> listed = lines(output("m_rprt.txt"));
  ASSERT_EQ(listed.size(), 3u) << output("m_rprt.txt");
  EXPECT_EQ(listed[0].rfind("*** Container ", 0), 0u) << listed[0];
  EXPECT_EQ(listed[1], "\t3   - 20");
  EXPECT_EQ(listed[2], "\t5   - 30");
  bool mixed_line = false;
  for (const std::string& l : lines(output("q_rprt.txt"))) {
    if (l.size() >= 80 && l.substr(11, 4) == "MAAD" && l[34] == 'M') mixed_line = true;
  }
  EXPECT_TRUE(mixed_line) << output("q_rprt.txt");
  char row[96];
  std::snprintf(row, sizeof row, "MB %7d%7d%7d%7d%7d%7d%7d%7d%7d%7d%7d", 0, 0, 0, 0, 0, 20, 0, 30, 0, 0, 0);
  EXPECT_NE(output("q_rprt.txt").find(row), std::string::npos) << output("q_rprt.txt");
}

// A 3-digit pack of 5-digit packages too small to split (7 pieces): a tray
// ends when the next package no longer fits, short of the maximum, and the
// presort check takes such a run.
TEST_F(PeriodicalsLettersRun, WholePackagesLeaveRoomInTheTray) {
  config("");
  std::vector<std::string> zips;
  for (int z = 1; z <= 40; ++z) zips.push_back(std::to_string(10000 + z));
  std::vector<presort_testing::list_part> parts = {{200, '7', "12208"}};
  for (const std::string& zip : zips) parts.push_back({7, '1', zip.c_str()});
  const int records = list(parts);
  const int containers = presort_testing::driver_run_test::expect_done(run(), "Periodical Letters", records, records);
  const std::vector<report_tray> want = {{"3DG", '1', 245}, {"3DG", '1', 35}};
  EXPECT_EQ(report_trays(lines(output("q_rprt.txt")), true), want) << output("q_rprt.txt");
  const presort_check_result check = presort_check(dir_.path() + "/job", tables_folder());
  EXPECT_TRUE(check.ok) << check.violation;
  EXPECT_EQ(check.containers, containers);
}

// Non-automation trays: what of a pack goes into a tray keeps the tray
// minimum (24) for the next one; a 3-digit pack of the entry SCF is
// trayed however light.
TEST_F(PeriodicalsLettersRun, NonAutomationTraysKeepTheTrayMinimum) {
  const struct {
    const char* name;
    list_part pieces;
    std::vector<report_tray> want;
    const char* logged;
  } cases[] = {
      {"5-digit pack of 510", {510, '1', "10001"}, {{"5DG", '2', 486}, {"5DG", '1', 24}}, nullptr},
      {"5-digit pack of 30", {30, '1', "10001"}, {{"5DG", '1', 30}}, nullptr},
      {"3-digit pack of the entry SCF", {10, '1', "12203"}, {{"3DG", '1', 10}}, "SCF Light Container OK - "},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(job_file("presort"));
    config("");
    const int records = list({{200, '7', "12208"}, c.pieces});
    presort_testing::driver_run_test::expect_done(run(), "Periodical Letters", records, records);
    EXPECT_EQ(report_trays(lines(output("q_rprt.txt")), true), c.want) << c.name << "\n" << output("q_rprt.txt");
    if (c.logged != nullptr) {
      EXPECT_NE(log().find(c.logged), std::string::npos) << c.name;
    }
    EXPECT_EQ(log().find("ERROR Light Container"), std::string::npos) << c.name;
    EXPECT_EQ(log().find("Residual"), std::string::npos) << c.name;
  }
}

// NEWS makes the program give the driver the option bits 6, from which it
// takes class 3: every tray label has a NEWS CIN (4xx), else a 3xx one.
TEST_F(PeriodicalsLettersRun, NewsOptionGivesClassThreeLabels) {
  const struct {
    const char* settings;
    char hundreds;
  } cases[] = {{"NEWS=YES\n", '4'}, {"", '3'}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(job_file("presort"));
    config(c.settings);
    const int records = list({{300, '7', "10001"}, {30, '1', "10001"}});
    presort_testing::driver_run_test::expect_done(run(), "Periodical Letters", records, records);
    const std::vector<std::string> labels = lines(output("labels.dat"));
    ASSERT_FALSE(labels.empty());
    for (const std::string& l : labels) {
      const std::string code = l.substr(0, l.find(':'));
      ASSERT_GE(code.size(), 5u) << l;
      EXPECT_EQ(code[code.size() - 5], c.hundreds) << c.settings << l;
    }
  }
}

}  // namespace

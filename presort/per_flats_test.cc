// The Periodicals flats driver: sack limits and rate columns as tables, and
// whole runs of the presort program over the hand-made labeling tables with
// a zone chart, each read back by the presort check.
#include "presort/per_flats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "presort/driver_run_testing.h"
#include "presort/per_run.h"
#include "presort/presort_check.h"
#include "tests/support/test_support.h"

namespace {

using presort_testing::list_part;

TEST(PerFlatsSacks, LimitsColumnsAndRouteSplit) {
  const struct {
    int32_t sack_max, w, maximum;
    bool valid;
  } limits[] = {
      {40, 2500, 160, true},  // a quarter pound
      {70, 625, 1120, true},
      {40, 50000, 8, true},  // below twice the package size
      {40, 0, 0, false},
  };
  for (const auto& c : limits) {
    const sack_limits l = per_flats_sack_limits(c.sack_max, c.w);
    EXPECT_EQ(l.minimum, 24) << c.w;
    EXPECT_EQ(l.maximum, c.maximum) << c.w;
    EXPECT_EQ(log_sack_limits(l, "perFlats()"), c.valid) << c.w;
  }
  nuv_config_record config;
  config.SACK_MAX = 35;
  EXPECT_TRUE(raise_sack_max(config));
  EXPECT_EQ(config.SACK_MAX, 40);

  // A route of 300 with maximum 160: two sacks of 150.
  EXPECT_EQ(split_route_sacks(300, 160, 24).sacks, (std::vector<int32_t>{150, 150}));

  const struct {
    int level, density, column;
  } columns[] = {
      {LEVEL_CRD, 1, 1},       {LEVEL_CR3, 2, 2},        {LEVEL_AUTO_5DGS, 1, 3}, {LEVEL_AUTO_3DG, 1, 4},
      {LEVEL_AUTO_ADC, 1, 5},  {LEVEL_AUTO_OMX, 1, 6},   {LEVEL_AUTO_MADC, 1, 6}, {LEVEL_PRS_5DG, 1, 7},
      {LEVEL_PRS_3DGS, 1, 8},  {LEVEL_PRS_ADC, 1, 9},    {LEVEL_PRS_OMX, 1, 10},  {LEVEL_PRS_MADC, 1, 10},
      {LEVEL_AUTO_AADC, 1, -1}, {LEVEL_PRS_MAAD, 1, -1},
  };
  for (const auto& c : columns) EXPECT_EQ(per_flats_column(c.level, c.density), c.column) << c.level;
}

class PeriodicalsFlatsRun : public presort_testing::driver_run_test {
 protected:
  // The entry ALBANY NY 12001: its L201A line marks 060, 061, 121 and 122
  // as origin mixed ADC destinations. `chart` is its zone chart ("": none).
  void config(const std::string& text, const std::string& chart = presort_testing::zone_chart("120")) {
    nuvtest::write_file(dir_.file("root/cfg/config.svc"),
                        "ORIGIN=ALBANY NY 12001\nMAILERID=123456\nCLASS=PER_FLTS\n" + text);
    std::remove(dir_.file("root/USPSZONE.120").c_str());
    if (!chart.empty()) nuvtest::write_file(dir_.file("root/USPSZONE.120"), chart);
  }

  // A finished run: done with every piece once, no statement data, the
  // presort check passes, and the rate summary, its zone summary and the
  // done message agree.
  void expect_done(int pieces, int records) {
    const int containers = driver_run_test::expect_done(run(), "Periodical Flats", pieces, records);
    EXPECT_GT(containers, 0);
    EXPECT_EQ(output("pwiz.dat"), "") << "Periodicals write no statement data";
    const presort_check_result check = presort_check(dir_.path() + "/job", tables_folder());
    EXPECT_TRUE(check.ok) << check.violation;
    EXPECT_EQ(check.containers, containers);
    const std::string report = output("q_rprt.txt");
    char total[64];
    std::snprintf(total, sizeof total, "%-32s% 8d", "Total", pieces);
    EXPECT_NE(report.find(total), std::string::npos) << report;
    EXPECT_EQ(zone_summary_total(report), pieces) << report;
  }

  // The sum of the zone summary's last row (the class sums).
  static int64_t zone_summary_total(const std::string& report) {
    const std::vector<std::string> l = lines(report);
    size_t i = 0;
    while (i < l.size() && l[i].find("DDU COUNTY") == std::string::npos) ++i;
    i += 2;  // the heading's rule
    while (i < l.size() && l[i].rfind("    ------", 0) != 0) ++i;
    if (i + 1 >= l.size()) return -1;
    std::istringstream row(l[i + 1]);
    int64_t sum = 0;
    for (int64_t n = 0; row >> n;) sum += n;
    return sum;
  }

  // The CINs of labels.dat, in order.
  std::vector<int> label_cins() const {
    std::vector<int> cins;
    for (const std::string& line : lines(output("labels.dat"))) {
      const std::string code = line.substr(0, line.find(':'));
      cins.push_back(code.size() >= 5 ? std::stoi(code.substr(code.size() - 5, 3)) : 0);
    }
    return cins;
  }
};

// Carrier-route sacks, the five destination levels with the origin mixed ADC
// sack between ADC and mixed ADC, and the non-automation levels; with and
// without NEWS (class 3 and 2), which the origin mixed ADC CIN shows. The
// origin mixed ADC sacks close below the sack minimum, and non-automation
// sacks (the light 3-digit one of the entry SCF) are closed unchecked: no
// light sack is logged.
TEST_F(PeriodicalsFlatsRun, RoutesLevelsAndOriginMixedSacks) {
  const struct {
    const char* news;
    int omx_cin;
    int nonauto_three_cin;
  } cases[] = {{"NEWS=NO\n", 381, 379}, {"NEWS=YES\n", 481, 479}};
  for (const auto& c : cases) {
    config(std::string("CRIS_SORT=YES\nWSP_LBS=0.25\nSACK_MAX=35\nPUBNAM=THE WEEKLY\n") + c.news);
    const int records = list({
        {300, '7', "10001", "C001"},  // direct sacks of 150 and 150 (High Density)
        {10, '7', "10003", "C001"},   // two routes of one ZIP5 with 20 pieces: a CR3 sack
        {10, '7', "10003", "C002"},
        {6, '7', "12203", "R006"},    // a route of 6 is a group
        {5, '7', "12203", "R005"},    // a route of 5 is not: its pieces go on to the 5-digit pass
        {40, '7', "12101", "C001"},   // a direct Basic sack
        {10, '7', "06101"},           // a 5-digit package no sack destination takes; 061 is origin mixed
        {10, '7', "07001"},           // likewise, but 070 is not: mixed ADC
        {200, '7', "10002"},          // a 5-digit destination of two sacks
        {30, '1', "10001"},           // non-automation 5-digit scheme
        {10, '1', "12203"},           // non-automation 3-digit of the entry SCF: a light sack
        {8, '1', "07001"},            // non-automation mixed ADC
        {7, '1', "06101"},            // non-automation origin mixed ADC
    });
    expect_done(646, records);
    const std::string log = this->log();
    // SACK_MAX 35 is read as 40: 160 pieces of a quarter pound.
    for (const char* text : {"minimum 24 (unless SCF) -- maximum 160",
                             "Carrier Route package size = 6", "5DG/3DG/ADC package size = 6",
                             "Presort 5DG/3DG/ADC package size = 6"}) {
      EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    }
    EXPECT_EQ(log.find("Light Container"), std::string::npos) << log;
    const std::string report = output("q_rprt.txt");
    for (const char* text : {"PER FLTS -- DMM 707.23/707.25", "PER FLTS -- Non-automated DMM 707.22", "THE WEEKLY",
                             " CRD  10001", " CR3  100", " OMX ", " MADC ", "R006", "Non-Auto"}) {
      EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
    }
    EXPECT_EQ(report.find("R005"), std::string::npos) << report;
    char row[96];
    std::snprintf(row, sizeof row, "%-32s% 8d", "Carrier Route      (HD)", 300);
    EXPECT_NE(report.find(row), std::string::npos) << report;
    const std::string labels = output("labels.dat");
    EXPECT_NE(labels.find("Tot 150 (RT 150)"), std::string::npos) << labels;
    EXPECT_NE(labels.find("Tot 150 (RT 300)"), std::string::npos) << labels;
    int omx = 0;
    for (int cin : label_cins()) omx += cin == c.omx_cin ? 1 : 0;
    EXPECT_EQ(omx, 2) << c.news << labels;  // the automation and the non-automation one
    bool light_three = false;
    const std::vector<int> cins = label_cins();
    const std::vector<std::string> label_lines = lines(labels);
    for (size_t i = 0; i < cins.size() && i < label_lines.size(); ++i) {
      light_three =
          light_three || (cins[i] == c.nonauto_three_cin && label_lines[i].find("Tot 10 ") != std::string::npos);
    }
    EXPECT_TRUE(light_three) << c.news << labels;  // the entry SCF's 10 pieces still get their sack
  }
}

// Sacks below twice the package size, and heavy pieces: every piece still
// ends in a sack.
TEST_F(PeriodicalsFlatsRun, SmallSacksPlaceEveryPiece) {
  for (const char* settings : {"WSP_LBS=5\nSACK_MAX=40\nCRIS_SORT=YES\n", "WSP_LBS=0.9\nSACK_MAX=40\n"}) {
    config(settings);
    const int records = list({{30, '7', "10001", "C001"}, {11, '7', "10001", "C002"}, {150, '7', "10002"},
                              {20, '7', "06101"}, {13, '1', "10001"}, {9, '1', "07001"}});
    expect_done(233, records);
  }
}

// The class minimum and a missing zone chart end the run as they should; the
// pieces of a prefix not in use (099, which has no zone) are rejected and
// the run goes on.
TEST_F(PeriodicalsFlatsRun, MinimumAndZonesEndTheRun) {
  constexpr const char* kInsufficient = "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation";
  std::string unused = presort_testing::zone_chart("120");
  unused.replace(unused.find("070---099"), 9, "070---098");
  const struct {
    int automation;
    std::string chart;
    const char* end;  // the start of the last message
    int code;         // the exit code
  } cases[] = {
      {199, presort_testing::zone_chart("120"), kInsufficient, 1},
      {200, presort_testing::zone_chart("120"), "-done- grps=", 0},
      {300, "", "-abort- Hint: Load the USPS ZoneChart (See page 12 ", 1},
      {300, unused, "-done- grps=", 0},
  };
  for (const auto& c : cases) {
    config("", c.chart);
    list({{c.automation - 10, '7', "10001"}, {10, '7', c.chart == unused ? "09901" : "07001"}, {50, '1', "10001"}});
    const std::vector<std::string> messages = run();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind(c.end, 0), 0u) << messages.back() << "\n" << log();
    EXPECT_EQ(end_.code, c.code) << c.automation;
  }
}

// A piece whose prefix is not in use (000) cannot be priced by zone: the
// reader rejects it with its reason and the run places every other piece,
// whichever tree it would have gone to.
TEST_F(PeriodicalsFlatsRun, PieceOfPrefixNotInUseIsRejected) {
  const struct {
    const char* name;
    char category;
  } cases[] = {{"automation", '7'}, {"non-automation", '1'}};
  for (const auto& c : cases) {
    config("");
    const int records = list({{250, '7', "10001"}, {1, c.category, "00012"}, {30, '1', "10001"}});
    expect_done(records - 1, records);
    EXPECT_EQ(output("rejects.csv"), "251,251,4,no zone for ZIP prefix\r\n") << c.name;
  }
}

TEST_F(PeriodicalsFlatsRun, UnwritableLabelsAbortTheRun) {
  config("");
  list({{300, '7', "10001"}});
  expect_unwritable_output_aborts("labels.dat", "perFlats");
}

}  // namespace

// The Standard Mail flats driver: sack limits, package sizes and the
// carrier-route split as tables, the PS Form 3602 data, and whole runs of
// the presort program on hand-made lists over the hand-made labeling
// tables.
#include "presort/std_flats.h"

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

#include "common/config.h"
#include "platform/message_pipe.h"
#include "platform/process.h"
#include "presort/core/pwiz_3602.h"
#include "tests/support/piped_program.h"
#include "presort/driver_run_testing.h"
#include "tests/support/test_support.h"

namespace {

using presort_testing::list_part;

TEST(StdFlatsSacks, LimitsFromSackWeightAndPieceWeight) {
  const struct {
    int32_t sack_max, w, minimum, maximum;
  } cases[] = {
      {70, 1200, 125, 583}, {70, 1199, 125, 583}, {40, 2000, 75, 200},
      {40, 25000, 6, 16},   {40, 0, 0, 0},        {40, -5, 0, 0},
  };
  for (const auto &c : cases) {
    const sack_limits l = sack_limits_of(c.sack_max, c.w);
    EXPECT_EQ(l.minimum, c.minimum) << c.w;
    EXPECT_EQ(l.maximum, c.maximum) << c.w;
  }
  nuv_config_record config;
  config.SACK_MAX = 35;
  EXPECT_TRUE(raise_sack_max(config));
  EXPECT_EQ(config.SACK_MAX, 40);
  EXPECT_FALSE(raise_sack_max(config));
  EXPECT_EQ(std_flats_5dg_package_size(3125), 15);
  EXPECT_EQ(std_flats_5dg_package_size(3126), 10);
  EXPECT_EQ(density_code(300), 0);
  EXPECT_EQ(density_code(299), 1);
  EXPECT_EQ(density_code(125), 1);
  EXPECT_EQ(density_code(124), 2);
}

TEST(StdFlatsSacks, RouteSplitKeepsTheLastSackAboveTheMinimum) {
  const struct {
    int32_t d, m, n;
    std::vector<int32_t> sacks;
    bool heavy;
  } cases[] = {
      {450, 200, 75, {150, 150, 150}, false},
      {200, 200, 75, {200}, false},
      {201, 200, 75, {101, 100}, false},
      {210, 100, 75, {105, 105}, true},  // three sacks of 70 would be light: two heavy ones
      {1000, 10, 7, std::vector<int32_t>(100, 10), false},
  };
  for (const auto &c : cases) {
    const route_sack_split s = split_route_sacks(c.d, c.m, c.n);
    EXPECT_EQ(s.sacks, c.sacks) << c.d;
    EXPECT_EQ(s.heavy, c.heavy) << c.d;
    int32_t sum = 0;
    for (int32_t p : s.sacks) sum += p;
    EXPECT_EQ(sum, c.d);
  }
}

nuv_config_record statement_config(const char *cls, int32_t w, bool nonprofit, bool scf) {
  nuv_config_record config;
  std::snprintf(config.CLASS, sizeof config.CLASS, "%s", cls);
  config.WSP_10000THS = w;
  config.NON_PROFIT = nonprofit;
  config.SCF_DISCOUNT = scf;
  config.CRIS_SORT = 1;
  return config;
}

std::string statement_text(const nuv_config_record &config, const rate_counts &counts, bool non_auto) {
  std::FILE *file = std::tmpfile();
  const tray_counts trays{};
  EXPECT_TRUE(pwiz_3602(file, {config, counts, trays, 3, "12208", non_auto}));
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
  std::fclose(file);
  return text;
}

TEST(StdFlatsStatement, PoundRatesAboveAQuarterPound) {
  rate_counts counts;
  counts.add(kRate5B, 100, false);
  const nuv_config_record heavy = statement_config("STD_FLTS", 3000, true, false);
  const auto blocks = pwiz_3602_blocks(heavy, counts, false);
  EXPECT_EQ(blocks[kFlatAuto].piece_amount[0], 12200);
  EXPECT_EQ(blocks[kFlatAuto].pound_amount[0], 28230);
  EXPECT_EQ(blocks[kFlatAuto].total(), 40430);
  const std::string text = statement_text(heavy, counts, false);
  EXPECT_EQ(text.rfind("3602N\r\n", 0), 0u);
  EXPECT_NE(text.find(":100:12.200:30.0000:28.230:40.430:"), std::string::npos) << text;
  EXPECT_NE(text.find("$40.430:"), std::string::npos);

  // w = 2500 fills the piece-rate row only; 2501 the pound-rate row.
  const auto light = pwiz_3602_blocks(statement_config("STD_FLTS", 2500, false, false), counts, false);
  EXPECT_FALSE(light[kFlatAuto].pound_rates);
  EXPECT_EQ(light[kFlatAuto].total(), 639 * 100);
  EXPECT_TRUE(pwiz_3602_blocks(statement_config("STD_FLTS", 2501, false, false), counts, false)[kFlatAuto].pound_rates);
  // Heavy letters are priced as flats.
  const auto letters = pwiz_3602_blocks(statement_config("STD_LTRS", 2501, false, false), counts, false);
  EXPECT_EQ(letters[kLetterAuto].pieces(), 0);
  EXPECT_EQ(letters[kFlatAuto].pieces(), 100);
}

TEST(StdFlatsStatement, DscfRowsOnlyWithTheScfDiscountDduRowsAlways) {
  rate_counts counts;
  counts.add(kRate5B, 50, true);
  counts.add(kRate5B, 30, false);
  counts.add(kRateCR, 40, true);
  counts.counts[kRateDduOffset + kRateCR] = 15;
  counts.add(kRate5D, 20, true);
  const struct {
    bool scf;
    int64_t auto_origin, auto_dscf, route_origin, route_dscf, route_ddu;
  } cases[] = {
      {true, 30, 50, 0, 25, 15},
      {false, 80, 0, 25, 0, 15},
  };
  for (const auto &c : cases) {
    const nuv_config_record config = statement_config("STD_FLTS", 2000, false, c.scf);
    const auto b = pwiz_3602_blocks(config, counts, true);
    EXPECT_EQ(b[kFlatAuto].count[0], c.auto_origin) << c.scf;
    EXPECT_EQ(b[kFlatAuto].count[4], c.auto_dscf) << c.scf;
    EXPECT_EQ(b[kFlatRoute].count[2], c.route_origin) << c.scf;
    EXPECT_EQ(b[kFlatRoute].count[5], c.route_dscf) << c.scf;
    EXPECT_EQ(b[kFlatRoute].count[8], c.route_ddu) << c.scf;
    // Every row is rate x count; the grand total is the blocks' sum.
    int64_t grand = 0;
    int64_t pieces = 0;
    for (const statement_block &block : b) {
      grand += block.total();
      pieces += block.pieces();
    }
    EXPECT_EQ(pieces, 80 + 40 + 20);
    EXPECT_EQ(b[kFlatAuto].piece_amount[0], 639 * c.auto_origin);
    const std::string text = statement_text(config, counts, true);
    char total[32];
    std::snprintf(total, sizeof total, ":$%lld.%03lld:", static_cast<long long>(grand / 1000),
                  static_cast<long long>(grand % 1000));
    EXPECT_NE(text.find(total), std::string::npos) << text;
    EXPECT_EQ(text.rfind("3602R\r\n", 0), 0u);
  }
}

class StdFlatsRun : public presort_testing::driver_run_test {
 protected:
  void config(const std::string &text) { driver_run_test::config("CLASS=STD_FLTS\n" + text); }

  // A finished run: its done message, outputs that agree with it, the 3602
  // data, and a rate summary total of the run's pieces.
  void expect_done(const std::vector<std::string> &messages, int pieces, int records) {
    driver_run_test::expect_done(messages, "Standard Flats", pieces, records);
    EXPECT_EQ(output("pwiz.dat").rfind("3602", 0), 0u);
    char total[64];
    std::snprintf(total, sizeof total, "Total%32s% 8d", "", pieces);
    EXPECT_NE(output("q_rprt.txt").find(total), std::string::npos) << output("q_rprt.txt");
  }
};

TEST_F(StdFlatsRun, SchemeSacksScfLightSackAndNonAutomationPages) {
  config("WSP_LBS=0.2\nSACK_MAX=40\n");  // minimum 75, maximum 200
  const int records = list({
      {300, '7', "10001"},  // flats scheme 10001: sacks of 200 and 100
      {40, '7', "12101"},   // 3-digit 121 of the entry SCF: a light sack
      {5, '7', "07001"},    // mixed ADC
      {12, '1', "10001"},   // non-automation
  });
  const std::vector<std::string> messages = run();
  expect_done(messages, 357, records);
  EXPECT_NE(log().find("SCF Light Container OK - "), std::string::npos) << log();
  EXPECT_NE(log().find("minimum 75 (unless SCF) -- maximum 200"), std::string::npos);
  EXPECT_NE(log().find("5DG package size = 15 -- 3DG/ADC package size = 10"), std::string::npos);
  const std::string report = output("q_rprt.txt");
  for (const char *text : {"STD Mail FLTS -- DMM 245.9 / 245.10", "STD Mail FLTS -- DMM 245.8", "AUTOMATION TOTALS",
                           "NON-AUTOMATION TOTALS", "NonAuto Presort Mxd ADC (MD)", "5DGS 10001"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
  }
  const std::string labels = output("labels.dat");
  EXPECT_NE(labels.find("Tot 200"), std::string::npos) << labels;
  EXPECT_NE(labels.find("Tot 100"), std::string::npos) << labels;
}

TEST_F(StdFlatsRun, CarrierRouteSacksSplitEvenly) {
  config("WSP_LBS=0.2\nSACK_MAX=40\nCRIS_SORT=YES\nSCF_DISCOUNT=YES\n");
  const int records = list({
      {450, '7', "10001", "C001"},  // direct sacks of 150, 150, 150
      {20, '7', "10001", "C002"},   // a route group below the minimum: a CR5 sack
      {9, '7', "10001", "C003"},    // no route group: goes on to the 5-digit pass
      {30, '7', "12208", "C001"},   // the entry ZIP5: DDU counts
  });
  const std::vector<std::string> messages = run();
  expect_done(messages, 509, records);
  const std::string report = output("q_rprt.txt");
  EXPECT_NE(report.find("CRD  10001"), std::string::npos) << report;
  EXPECT_NE(report.find("CR5  10001"), std::string::npos) << report;
  char summary[64];
  std::snprintf(summary, sizeof summary, "%-37s% 8d", "ECR High Density Plus   (HP)", 450);
  EXPECT_NE(report.find(summary), std::string::npos) << report;
  EXPECT_NE(report.find(" MADC 120   MADC 120 "), std::string::npos) << "the mixed-ADC label of the entry ZIP5\n"
                                                                     << report;
  EXPECT_EQ(output("labels.dat").find("Tot 151"), std::string::npos);
  EXPECT_EQ(output("pwiz.dat").rfind("3602R\r\n", 0), 0u);
}

// A package pulled into a mixed ADC sack keeps its package minimum of 10
// (the minimum follows the group's level, not the sack's): six packages of
// 17 do not fit one sack of 100, and the sixth goes whole to the next sack
// rather than 15 and 2.
TEST_F(StdFlatsRun, PackagesInMixedAdcSacksKeepTheirMinimum) {
  config("WSP_LBS=0.4\nSACK_MAX=40\n");  // minimum 38, maximum 100
  const int records = list({{200, '7', "10001"}, {17, '7', "06001"}, {17, '7', "06101"}, {17, '7', "07001"},
                            {17, '7', "07101"}, {17, '7', "00501"}, {17, '7', "10301"}});
  expect_done(run(), 302, records);
  int mixed_sacks = 0;
  for (const std::string& label : lines(output("labels.dat"))) {
    if (label.find("57501:") == std::string::npos) continue;
    ++mixed_sacks;
    const size_t at = label.find("Sack ");
    ASSERT_NE(at, std::string::npos) << label;
    const std::string number = label.substr(at + 5, label.find(' ', at + 5) - at - 5);
    std::map<std::string, int> portions;  // pieces of each package (OEL) in this sack
    for (const std::string& line : lines(output("group_" + number + ".csv"))) {
      std::vector<std::string> fields;
      std::stringstream in(line);
      for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
      ASSERT_GT(fields.size(), 6u) << line;
      ++portions[fields[6]];
    }
    for (const auto& [package, pieces] : portions) EXPECT_GE(pieces, 10) << "sack " << number << " " << package;
  }
  EXPECT_EQ(mixed_sacks, 2);
}

TEST_F(StdFlatsRun, HeaviestFlatsStillPlaceEveryPiece) {
  config("WSP_LBS=0.9999\nSACK_MAX=40\n");  // minimum 16, maximum 40
  const int records = list({{150, '7', "10001"}, {60, '7', "12101"}, {30, '7', "07001"}});
  expect_done(run(), 240, records);
}

TEST_F(StdFlatsRun, BelowTheMinimumAbortsAsInsufficient) {
  config("WSP_LBS=0.2\n");
  list({{199, '7', "10001"}, {300, '1', "10001"}});
  const std::vector<std::string> messages = run();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "-abort- Insufficient pieces --  Menu->Logs->Mail Preparation");
  EXPECT_EQ(end_.code, 1);
}

TEST_F(StdFlatsRun, UnwritableStatementAbortsTheRun) {
  config("WSP_LBS=0.2\n");
  list({{250, '7', "10001"}});
  expect_unwritable_output_aborts("pwiz.dat", "stdFlats");
}

// Packages of the prefixes of one 3-digit scheme (100 and 101) share one
// scheme sack, also when each prefix alone stays below the sack minimum
// and the packages were made at the 5-digit level: Standard Mail flats
// (minimum 75) and Periodicals flats (minimum 24).
struct scheme_sack_case {
  const char *name;
  const char *config;
  const char *title;
  int per_prefix;  // pieces to each prefix of the scheme
};
const scheme_sack_case kSchemeSackCases[] = {
    {"standard", "CLASS=STD_FLTS\nWSP_LBS=0.2\nSACK_MAX=40\n", "Standard Flats", 40},
    {"periodicals", "CLASS=PER_FLTS\nWSP_LBS=0.25\nSACK_MAX=40\n", "Periodical Flats", 20},
};

class SchemeSacks : public presort_testing::driver_run_test, public testing::WithParamInterface<scheme_sack_case> {};

TEST_P(SchemeSacks, PrefixesOfOneSchemeShareItsSack) {
  const scheme_sack_case &c = GetParam();
  nuvtest::write_file(dir_.file("root/cfg/config.svc"), std::string("ORIGIN=ALBANY NY 12001\nMAILERID=123456\n") +
                                                            c.config);
  nuvtest::write_file(dir_.file("root/USPSZONE.120"), presort_testing::zone_chart("120"));
  const int records = list({{250, '7', "12101"}, {c.per_prefix, '7', "10002"}, {c.per_prefix, '7', "10102"}});
  const int pieces = 250 + 2 * c.per_prefix;
  expect_done(run(), c.title, pieces, records);
  const presort_check_result check = presort_check(dir_.path() + "/job", tables_folder());
  EXPECT_TRUE(check.ok) << check.violation;
  const std::string report = output("q_rprt.txt");
  EXPECT_NE(report.find("3DGS 100"), std::string::npos) << report;
  EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(Classes, SchemeSacks, testing::ValuesIn(kSchemeSackCases),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace

// Zone chart: the table a chart text gives, the stops of the parse, the
// skips count and the log entries of LoadZoneChart.
#include "presort/core/zone_chart.h"

#include <gtest/gtest.h>

#include <string>

#include "common/log.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

// The rows of a chart that covers every prefix from 005 to 999, in the
// grammar the parser reads: ranges "FFF---TTT<TAB>Z*" and single prefixes.
std::string complete_chart() {
  return "USPS Zone Chart for ZIP Codes beginning 100\r\n"
         "ZIP Code   Zone\r\n"
         "005---098\t1*\r\n"
         "099\t1\r\n"
         "100---199\t2\r\n"
         "200...299\t3\r\n"
         "300---399\t4+\r\n"
         "400---499\t5\r\n"
         "500---599\t6\r\n"
         "600---699\t7\r\n"
         "700---999\t9\r\n";
}

class ZoneChart : public testing::Test {
 protected:
  void SetUp() override { NUVLogInit(dir_.file("ravov.log").c_str(), "", 0); }
  void TearDown() override { NUVLogInit("", "", 0); }

  std::string chart(const std::string& text, const std::string& name = "USPSZONE.100") {
    nuvtest::write_file(dir_.file(name), text);
    return dir_.file(name);
  }
  std::string log() const { return nuvtest::read_file(dir_.file("ravov.log")); }

  nuvtest::temp_dir dir_;
  zone_table table_;
};

TEST_F(ZoneChart, CompleteChartHasNoSkipsAndItsZones) {
  ASSERT_EQ(parse_zone_chart(chart(complete_chart()), table_), 0);
  EXPECT_EQ(zone_of_prefix(table_, 5), 1);
  EXPECT_EQ(zone_of_prefix(table_, 99), 1);
  EXPECT_EQ(zone_of_prefix(table_, 150), 2);
  EXPECT_EQ(zone_of_prefix(table_, 250), 3);  // dots as the range separator
  EXPECT_EQ(zone_of_prefix(table_, 399), 4);
  EXPECT_EQ(zone_of_zip(table_, "10001"), 2);
  // Zone 9 is priced as zone 8.
  EXPECT_EQ(table_.zone[850], 8);
  EXPECT_EQ(zone_of_prefix(table_, 999), 8);
  // 000 to 004 precede the table: still marked unused, and no zone.
  EXPECT_EQ(table_.zone[3], kZoneNotInUse);
  EXPECT_EQ(zone_of_prefix(table_, 3), std::nullopt);
  EXPECT_EQ(log(), "");  // no trace without the mark
}

TEST_F(ZoneChart, UnusedPrefixesCountAsPresent) {
  // 099, 213 and 269 are not in use: a chart that leaves them out is whole.
  const std::string text =
      "005---098 1\n100---212 2\n214---268 3\n270---999 4\n";
  ASSERT_EQ(parse_zone_chart(chart(text), table_), 0);
  EXPECT_EQ(table_.zone[213], kZoneNotInUse);
  EXPECT_EQ(zone_of_prefix(table_, 213), std::nullopt);
  EXPECT_EQ(zone_of_prefix(table_, 214), 3);
}

TEST_F(ZoneChart, LookupsAnswerNoZoneWithoutIndexingByZone) {
  table_.zone[150] = kZoneNone;
  table_.zone[151] = kZoneNotInUse;
  table_.zone[152] = 7;
  table_.zone[153] = 200;  // a damaged byte is no zone either
  EXPECT_EQ(zone_of_prefix(table_, 150), std::nullopt);
  EXPECT_EQ(zone_of_prefix(table_, 151), std::nullopt);
  EXPECT_EQ(zone_of_prefix(table_, 152), 7);
  EXPECT_EQ(zone_of_prefix(table_, 153), std::nullopt);
  EXPECT_EQ(zone_of_prefix(table_, -1), std::nullopt);
  EXPECT_EQ(zone_of_prefix(table_, 1000), std::nullopt);
  EXPECT_EQ(zone_of_zip(table_, "15299"), 7);
  EXPECT_EQ(zone_of_zip(table_, "1A299"), std::nullopt);
  EXPECT_EQ(zone_of_zip(table_, "15"), std::nullopt);
}

struct stop_case {
  const char* name;
  const char* text;
  int skips;
  int probe;          // a prefix whose zone shows where the parse stopped
  int probe_zone;     // 0: no zone
};

const stop_case kStops[] = {
    // A year ends the table; what follows it is not read.
    {"YearEndsTable", "005---499 1\n2009\n500---999 2\n", 444, 600, 0},
    // 1000 to 2008 is a bad prefix: the parse stops as well.
    {"BadFromStops", "005---499 1\n1500 2\n500---999 2\n", 444, 600, 0},
    {"ToBelowFromStops", "005---499 1\n700---600 2\n500---999 2\n", 444, 600, 0},
    {"ZoneZeroStops", "005---098 1\n100---199 0\n200---999 2\n", 835, 150, 0},
    {"ZoneAboveNineStops", "005---098 1\n100---199 12\n200---999 2\n", 835, 150, 0},
    // Text before the last "005" is skipped, rows included.
    {"StartsAtLastTableStart", "100---199 3\nheading 005\n005---999 5\n", 0, 150, 5},
    // A chart without "005" sets nothing: every prefix in use is a skip.
    {"NoTableStartEveryPrefixSkips", "100---199 3\n200---999 4\n", 929, 150, 0},
    {"EmptyFile", "", 929, 150, 0},
    // Entries beyond the 1000-prefix count end at "5-Digit Exceptions";
    // the text after it would otherwise read as the range 5 to 20, zone 7.
    {"ExceptionsEndTable", "005---098 1\n099 1\n100---999 2\n5-Digit Exceptions--020 7\n", 0, 10, 1},
    // Below the count the heading is read on: the rows it holds apply (the
    // row before the last "005" is skipped).
    {"ExceptionsReadBelowCount", "100---999 2\n005---050 1\n5-Digit Exceptions--020 7\n", 883, 10, 7},
};

class ZoneChartStops : public ZoneChart, public testing::WithParamInterface<stop_case> {};

TEST_P(ZoneChartStops, SkipsAndZones) {
  const stop_case& c = GetParam();
  EXPECT_EQ(parse_zone_chart(chart(c.text), table_), c.skips);
  EXPECT_EQ(zone_of_prefix(table_, c.probe).value_or(0), c.probe_zone);
}

INSTANTIATE_TEST_SUITE_P(Charts, ZoneChartStops, testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// The list management library's reader on the points where it differs.
TEST_F(ZoneChart, ListReaderVariant) {
  zone_table program, list;
  const std::string nine = chart("005---099\t1\r\n100\t9\r\n101---999\t2\r\n", "nine");
  EXPECT_EQ(parse_zone_chart(nine, program), 0);  // 9 read as 8
  EXPECT_EQ(program.zone[4], kZoneNotInUse);
  EXPECT_EQ(parse_zone_chart(nine, list, kListZoneChart), 835);  // ended at 100: 100-999 but the unused ones
  EXPECT_EQ(list.zone[4], 8);                                    // the unused prefixes are zone 8
  const std::string exceptions = chart("005---998\t1\r\n5-Digit Exceptions\r\n---999\t2\r\n", "exceptions");
  EXPECT_EQ(parse_zone_chart(exceptions, program), 1);  // stopped at the heading
  EXPECT_EQ(parse_zone_chart(exceptions, list, kListZoneChart), 0);  // read the heading as an entry from 5
  const std::string traced = chart("Orvalis\r\n005---999\t3\r\n", "traced");
  EXPECT_EQ(parse_zone_chart(traced, list, kListZoneChart), 0);
  EXPECT_EQ(log(), "");
}

TEST_F(ZoneChart, TraceModeLogsEachStep) {
  ASSERT_EQ(parse_zone_chart(chart("Orvalis trace\n005---098 1\n100 9\n101 0 (bad)\n"), table_), 929 - 95);
  const std::string text = log();
  for (const char* line :
       {"1) zp3from=5 next=(-)\n", "2) ranged -- zp3to=98\n", "3) zp3from=5 zp3to=98 z=1\n",
        "1) zp3from=100 next=(9)\n", "2) scalar -- zp3to=100\n", "3) zp3from=100 zp3to=100 z=8\n",
        "bad-zone -- z=0 (0 (bad))\n", "Zones=166\n", "Zip3[5] Zone=1\n", "Zip3[100] Zone=8\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  EXPECT_EQ(text.find("Zip3[101]"), std::string::npos);
}

TEST_F(ZoneChart, TraceNamesTheStops) {
  ASSERT_GE(parse_zone_chart(chart("Orvalis\n005---098 1\n2009\n"), table_), 0);
  EXPECT_NE(log().find("end -- number=2009\n"), std::string::npos) << log();
  ASSERT_GE(parse_zone_chart(chart("Orvalis\n005---098 1\n2008\n"), table_), 0);
  EXPECT_NE(log().find("bad-from -- zp3from=2008\n"), std::string::npos) << log();
  ASSERT_GE(parse_zone_chart(chart("Orvalis\n005---004 1\n"), table_), 0);
  EXPECT_NE(log().find("bad-to -- zp3to=4\n"), std::string::npos) << log();
}

TEST_F(ZoneChart, UnreadableFileLeavesTableUntouched) {
  table_.zone[500] = 4;
  EXPECT_EQ(parse_zone_chart(dir_.file("USPSZONE.999"), table_), -1);
  chart(complete_chart());
  {
    platform::scoped_fault fail_read(platform::sys_op::read, 1);
    EXPECT_EQ(parse_zone_chart(dir_.file("USPSZONE.100"), table_), -1);
  }
  EXPECT_EQ(table_.zone[500], 4);
}

TEST_F(ZoneChart, FileNameInEitherCase) {
  chart(complete_chart(), "uspszone.100");
  EXPECT_EQ(parse_zone_chart(dir_.file("USPSZONE.100"), table_), 0);
}

class LoadZoneChartTest : public ZoneChart {
 protected:
  LoadZoneChartTest() : root_("NUV_ROOT", dir_.path()), manual_("NUV_CONFIG_MANUAL", "http://manual") {}
  nuvtest::scoped_env root_;
  nuvtest::scoped_env manual_;
};

TEST_F(LoadZoneChartTest, CompleteChartLoads) {
  chart(complete_chart());
  EXPECT_EQ(LoadZoneChart(kZoneChartFolder, "10001", table_), 0);
  EXPECT_EQ(zone_of_prefix(table_, 150), 2);
  EXPECT_NE(log().find("*** LoadZoneChart() ***\nBegin Loading USPS Zone Chart (" + dir_.file("USPSZONE.100") + ")"),
            std::string::npos)
      << log();
}

TEST_F(LoadZoneChartTest, OnePrefixMissingIsOneSkip) {
  chart("005---098 1\n099 1\n100---149 2\n151---999 3\n");
  EXPECT_EQ(LoadZoneChart(kZoneChartFolder, "10001", table_), -2);
  EXPECT_NE(log().find("*** ERROR -2 *** LoadZoneChart() ***\nLoadZoneChart() Failure 1 skips\n"
                       "Hint: Load the USPS ZoneChart (See page 12 http://manual)\n"),
            std::string::npos)
      << log();
}

TEST_F(LoadZoneChartTest, NoChartIsOpenError) {
  EXPECT_EQ(LoadZoneChart(kZoneChartFolder, "10001", table_), -1);
  EXPECT_NE(log().find("*** ERROR -1 *** LoadZoneChart() ***\nOPEN ERROR: " + dir_.file("USPSZONE.100") +
                       "\nHint: Load the USPS ZoneChart (See page 12 http://manual)\n"),
            std::string::npos)
      << log();
}

TEST_F(LoadZoneChartTest, EntryZipWithoutThreeDigitsIsOpenError) {
  chart(complete_chart(), "USPSZONE.1A");
  EXPECT_EQ(LoadZoneChart(kZoneChartFolder, "1A", table_), -1);
  EXPECT_NE(log().find("OPEN ERROR: "), std::string::npos);
}

TEST(ZoneChartHint, DefaultsToTheInstalledManual) {
  nuvtest::scoped_env root("NUV_ROOT", "/srv/nuv");
  nuvtest::scoped_env manual("NUV_CONFIG_MANUAL", "");
  EXPECT_EQ(zone_chart_hint(), "Hint: Load the USPS ZoneChart (See page 12 /srv/nuv/doc/configuration.pdf)");
}

}  // namespace

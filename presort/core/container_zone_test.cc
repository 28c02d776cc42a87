// Zone class of a Periodicals container: one class, mixed classes listed in
// m_rprt.txt, in-county pieces, the SCF and ADC discounts, and pieces
// without a zone.
#include "presort/core/container_zone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"
#include "platform/fault.h"
#include "presort/core/labeling_tables.h"
#include "presort/core/presort_levels.h"
#include "presort/core/zone_codes.h"
#include "tests/support/test_support.h"

namespace {

// One piece of a test list; leaving out in_county makes it an out-of-county piece.
struct piece_spec {
  const char* zip5;
  bool in_county = false;
};

// Gives each test a small zone chart, an entry at 30301 and a report in its own temporary
// directory. Tests change setup_ before they call run(), and read the report file through report()
// once all containers are classed.
class ContainerZone : public testing::Test {
 protected:
  ContainerZone() : mixed_(dir_.file("m_rprt.txt")) {
    // Zones by prefix: 100-199 zone 1, 200-299 zone 2, 300-399 zone 3, ...
    // 800-999 zone 8; 213 is not in use, 150 has no zone.
    for (int p = 100; p < kZonePrefixes; ++p) zones_.zone[p] = static_cast<uint8_t>(p < 800 ? p / 100 : 8);
    // Set after the loop, which had given 213 zone 2 and 150 zone 1.
    zones_.zone[213] = kZoneNotInUse;
    zones_.zone[150] = kZoneNone;
    // The setup keeps addresses of fixture members, so it is good only as long as the fixture
    // lives.
    setup_.zones = &zones_;
    setup_.entry_zip = "30301";
    setup_.entry = {"303", "ATL"};
    setup_.mixed = &mixed_;
    // The labeling lists stand-in: SCF code = the prefix, ADC "ATL" for 30x.
    setup_.piece_codes = [this](const PIECE& p) {
      // Counts the calls, so tests can tell whether and how often the codes were asked for.
      ++lookups_;
      const std::string prefix(p.zip5, 3);
      return destination_codes{prefix, prefix.starts_with("30") ? "ATL" : "OTH" + prefix};
    };
  }
  // The log goes to the temporary directory, where a test can read back what was logged.
  void SetUp() override { NUVLogInit(dir_.file("ravov.log").c_str(), "", 0); }
  void TearDown() override { NUVLogInit("", "", 0); }

  // Links the pieces into a list and returns its first piece.
  const PIECE* pieces(const std::vector<piece_spec>& specs) {
    // Replaces the pieces of the previous call, so a list returned earlier must not be used again.
    // The vector gets its full size before linking, because growing it later would move the pieces
    // and break the links.
    pieces_.assign(specs.size(), PIECE{});
    for (size_t i = 0; i < specs.size(); ++i) {
      std::strncpy(pieces_[i].zip5, specs[i].zip5, kZip5Size);
      pieces_[i].in_county = specs[i].in_county ? 1 : 0;
      if (i > 0) {
        pieces_[i - 1].next = &pieces_[i];
        pieces_[i].previous = &pieces_[i - 1];
      }
    }
    return pieces_.empty() ? nullptr : &pieces_[0];
  }

  // Passes the exact number of pieces; tests of other counts call container_zone() directly.
  container_zone_result run(const std::vector<piece_spec>& specs, int container = 7) {
    return container_zone(setup_, pieces(specs), static_cast<int32_t>(specs.size()), container);
  }

  // Closes the report before reading, so that buffered text is in the file.
  std::string report() {
    EXPECT_TRUE(mixed_.close());
    return nuvtest::read_file(dir_.file("m_rprt.txt"));
  }

  // Must stand before mixed_, whose path is built from it in the constructor. Members are
  // destroyed in reverse order, so the report also closes its file before the directory object
  // goes.
  nuvtest::temp_dir dir_;
  zone_table zones_;
  mixed_zone_report mixed_;
  container_zone_setup setup_;
  std::vector<PIECE> pieces_;
  int lookups_ = 0;
};

// Prefixes 305, 310 and 399 are all zone 3, hence index 3 + 2 = 5. With a single class the report
// is never opened, so no file may exist.
TEST_F(ContainerZone, AllZoneThreeIsThree) {
  const container_zone_result r = run({{"30501"}, {"31002"}, {"39999"}});
  EXPECT_EQ(r.zone, "3");
  EXPECT_EQ(r.counts[5], 3);
  EXPECT_EQ(lookups_, 0);  // no discount, no code lookup
  EXPECT_FALSE(std::filesystem::exists(dir_.file("m_rprt.txt")));
}

// One container whose pieces all fall in the class at index and give the text zone.
struct single_case {
  const char* name;
  std::vector<piece_spec> pieces;
  bool scf_discount;
  bool adc_discount;
  const char* zone;
  int index;
};

// Prefix 303 matches the entry's SCF code, while 304 and 305 match only its ADC text, so the last
// four cases tell the two discounts and their order apart.
const single_case kSingles[] = {
    {"ZonesOneAndTwoAreTwo", {{"10001"}, {"20001"}}, false, false, "2", 4},
    {"ZoneEight", {{"80001"}, {"99999"}}, false, false, "8", 10},
    {"InCountyAtEntryZip", {{"30301", true}}, false, false, "ICD", 0},
    {"InCountyElsewhere", {{"30302", true}, {"10001", true}}, false, false, "IC", 1},
    {"ScfDiscount", {{"30310"}, {"30399"}}, true, false, "SCF", 2},
    {"AdcDiscount", {{"30410"}, {"30599"}}, false, true, "ADC", 3},
    {"ScfBeforeAdc", {{"30310"}}, true, true, "SCF", 2},
    {"NoDiscountByZone", {{"30310"}}, false, false, "3", 5},
};

class ContainerZoneSingle : public ContainerZone, public testing::WithParamInterface<single_case> {};

TEST_P(ContainerZoneSingle, OneClass) {
  const single_case& c = GetParam();
  setup_.scf_discount = c.scf_discount;
  setup_.adc_discount = c.adc_discount;
  const container_zone_result r = run(c.pieces);
  EXPECT_EQ(r.zone, c.zone);
  // All pieces must be in the expected class, so a stray piece in another one fails here.
  EXPECT_EQ(r.counts[c.index], static_cast<int32_t>(c.pieces.size()));
  EXPECT_EQ(r.unzoned, 0);
}

INSTANTIATE_TEST_SUITE_P(Classes, ContainerZoneSingle, testing::ValuesIn(kSingles),
                         [](const auto& info) { return std::string(info.param.name); });

// Two mixed containers go to one report, in call order. In container 13 the prefixes 303, 303, 100
// and 900 give the indexes 0, 1, 4 and 10, and the lines follow the index order, leaving out empty
// classes.
TEST_F(ContainerZone, ZonesThreeAndFiveAreMixedAndReported) {
  const container_zone_result r = run({{"30501"}, {"50001"}, {"51002"}}, 12);
  EXPECT_EQ(r.zone, "M");
  EXPECT_EQ(r.counts[5], 1);
  EXPECT_EQ(r.counts[7], 2);
  EXPECT_EQ(run({{"30301", true}, {"30302", true}, {"10001"}, {"90001"}}, 13).zone, "M");
  EXPECT_EQ(report(),
            "*** Container 12 -- place 3 ***\r\n"
            "\t3   - 1\r\n"
            "\t5   - 2\r\n"
            "*** Container 13 -- place 4 ***\r\n"
            "\tICD - 1\r\n"
            "\tIC  - 1\r\n"
            "\t1/2 - 1\r\n"
            "\t8   - 1\r\n");
}

// 30310 has the entry's SCF code; 30410 has SCF code 304 but the ADC text ATL; 40001 matches
// neither and falls to zone 4.
TEST_F(ContainerZone, DiscountClassesInMixedReport) {
  setup_.scf_discount = true;
  setup_.adc_discount = true;
  EXPECT_EQ(run({{"30310"}, {"30410"}, {"40001"}}, 1).zone, "M");
  // One lookup per piece serves both discounts, so three pieces make three calls, not six.
  EXPECT_EQ(lookups_, 3);
  EXPECT_EQ(report(), "*** Container 1 -- place 3 ***\r\n\tSCF - 1\r\n\tADC - 1\r\n\t4   - 1\r\n");
}

TEST_F(ContainerZone, PiecesWithoutZoneIndexNoClass) {
  // 213 is not in use (9), 150 has no zone (0), "ABCDE" is no ZIP: none
  // of them may count as a zone.
  const container_zone_result r = run({{"21301"}, {"15001"}, {"ABCDE"}, {"40001"}});
  // Unzoned pieces do not make a container mixed: the one piece of zone 4 decides the text.
  EXPECT_EQ(r.zone, "4");
  EXPECT_EQ(r.unzoned, 3);
  int32_t sum = 0;
  for (int32_t n : r.counts) sum += n;
  EXPECT_EQ(sum, 1);
  EXPECT_EQ(run({{"21301"}}).zone, "");
}

// The count and the end of the list both stop the walk: count 1 sees only the zone 3 piece, while
// count 50 sees both pieces and reports 2 placed. A null list gives no class at all.
TEST_F(ContainerZone, CountStopsAtListEnd) {
  const PIECE* first = pieces({{"30501"}, {"40001"}});
  const container_zone_result r = container_zone(setup_, first, 1, 3);
  EXPECT_EQ(r.zone, "3");
  const container_zone_result all = container_zone(setup_, first, 50, 4);  // only two pieces exist
  EXPECT_EQ(all.counts[5] + all.counts[6], 2);
  EXPECT_NE(report().find("*** Container 4 -- place 2 ***"), std::string::npos);
  EXPECT_EQ(container_zone(setup_, nullptr, 5, 5).zone, "");
}

// The directory named missing is not there, so the open fails. The class text still comes out, and
// close() returns false although no file was ever open.
TEST_F(ContainerZone, UnwritableReportKeepsResultAndSaysSo) {
  mixed_zone_report bad(dir_.file("missing/m_rprt.txt"));
  setup_.mixed = &bad;
  EXPECT_EQ(run({{"30501"}, {"50001"}}).zone, "M");
  EXPECT_FALSE(bad.close());
  EXPECT_NE(nuvtest::read_file(dir_.file("ravov.log")).find("OPEN ERROR: " + dir_.file("missing/m_rprt.txt")),
            std::string::npos);
}

}  // namespace

// The discounts compared through the hand-made labeling tables: prefixes
// 121 and 122 share the SCF and the ADC of the entry 12208; 100 has its own.
TEST_F(ContainerZone, DiscountsThroughTheLabelingTables) {
  labeling_tables tables;
  ASSERT_EQ(load_labeling_tables(nuvtest::source_dir() + "/presort/core/testdata/labeling", tables), 0);
  const labeling_columns columns = labeling_columns_for_class(kClassPeriodicals);
  setup_.entry_zip = "12208";
  setup_.entry = labeling_destination_codes(tables, columns, "12208");
  setup_.piece_codes = labeling_piece_codes(tables, columns);
  // The first three cases class prefix 121 by SCF, by ADC and then by the chart, so only the
  // discount switches make the difference.
  const struct {
    bool scf, adc;
    std::vector<piece_spec> pieces;
    const char* zone;
  } cases[] = {
      {true, false, {{"12101"}, {"12203"}}, "SCF"},
      {false, true, {{"12101"}, {"12203"}}, "ADC"},
      {false, false, {{"12101"}}, "2"},  // zone 1 of the chart
      {true, true, {{"10001"}}, "2"},    // another SCF and ADC: by the chart
  };
  // The setup is shared by the cases, so both switches are set anew each time.
  for (const auto& c : cases) {
    setup_.scf_discount = c.scf;
    setup_.adc_discount = c.adc;
    EXPECT_EQ(run(c.pieces).zone, c.zone) << c.pieces[0].zip5 << " scf=" << c.scf << " adc=" << c.adc;
  }
}

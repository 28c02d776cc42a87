// presortgen tables: generated tables load, every ZIP resolves at every
// level, one seed gives the same files, and the zone charts cover every
// prefix in the zone bands.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/split_fields.h"
#include "presort/core/l201a.h"
#include "presort/core/labeling_lookup.h"
#include "presort/core/labeling_tables.h"
#include "presort/core/zone_chart.h"
#include "tests/support/test_support.h"
#include "tools/presortgen/tables_zone_chart.h"
#include "tools/refgen/public_places.h"

namespace {

std::string excerpt() { return nuvtest::source_dir() + "/testdata/universe/places/us-zipcodes.csv"; }

// Runs the real program on the excerpt, with `more` appended to the arguments. The tests find the
// tables under root/bin and the zone charts in root itself.
nuvtest::program_result generate(const std::string& root, const std::vector<std::string>& more = {}) {
  std::vector<std::string> argv = {PRESORTGEN_PROGRAM, "tables", "--zips", excerpt(), "--root", root};
  argv.insert(argv.end(), more.begin(), more.end());
  return nuvtest::run_program(argv);
}

// Every file of a folder, by name.
std::map<std::string, std::string> files_of(const std::string& folder) {
  // Keys are paths relative to `folder`, so trees under different roots can be compared directly.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), folder).string()] = nuvtest::read_file(entry.path().string());
    }
  }
  return files;
}

std::vector<place_zip> excerpt_zips() {
  std::string error;
  auto zips = read_zip_places(nuvtest::read_file(excerpt()), error);
  EXPECT_TRUE(zips) << error;
  // A failed read has already failed the test; the empty list lets the caller carry on without
  // dereferencing a missing value.
  return zips ? *zips : std::vector<place_zip>{};
}

// Directs the log of the test process into a temporary folder so that a test can check what its
// own lookups logged.
class PresortgenTables : public testing::Test {
 protected:
  void SetUp() override { NUVLogInit(dir_.file("gen.log").c_str(), "", 0); }
  // Runs before dir_ is destroyed, so logging is set up anew while the folder still exists.
  void TearDown() override { NUVLogInit("", "", 0); }
  std::string log() const {
    // No log file counts as an empty log.
    return std::filesystem::exists(dir_.file("gen.log")) ? nuvtest::read_file(dir_.file("gen.log")) : "";
  }
  nuvtest::temp_dir dir_;
};

TEST_F(PresortgenTables, EveryZipResolvesAtEveryLevel) {
  const nuvtest::program_result r = generate(dir_.file("root"), {"--seed", "3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Searching backwards from position 0 can match only at the start, so this checks how the output
  // begins.
  EXPECT_EQ(r.out.rfind("tables zips=", 0), 0u) << r.out;
  labeling_tables t;
  std::string error;
  ASSERT_EQ(load_labeling_tables(dir_.file("root/bin"), t, &error), 0) << error;

  // The origins that have an L201A.txt line.
  std::set<std::string> origins;
  const std::string l201a = nuvtest::read_file(dir_.file("root/bin/L201A.txt"));
  // Lines are found by their fixed size, not by line ends, so a line of the wrong length would
  // shift the origins read after it.
  for (std::size_t at = 0; at < l201a.size(); at += kL201aLineBytes) origins.insert(l201a.substr(at, 3));
  int omx_lines = 0;
  for (const place_zip& z : excerpt_zips()) {
    SCOPED_TRACE(z.zip);
    const std::string& zip = z.zip;
    // Each class code may choose other table columns, so the levels are checked for each.
    for (int class_code = 0; class_code <= 3; ++class_code) {
      const labeling_columns c = labeling_columns_for_class(class_code);
      for (destination_level level : {destination_level::adc, destination_level::aadc, destination_level::mixed_flats,
                                      destination_level::mixed_letters}) {
        const level_destination d = destination_of(t, c, level, zip);
        EXPECT_NE(d.text, "");
        // Holds for both kinds of code: a prefix destination ends in 3 digits, a named one in a
        // ZIP5.
        EXPECT_TRUE(d.text.ends_with(" " + d.code_text));
        EXPECT_NE(d.key, 0);
      }
      EXPECT_NE(scheme3_code_text(t, c, zip), "000");
      EXPECT_NE(scheme3_tray_label(t, c, zip).text, "");
    }
    // Checks that the text ends in the ZIP's prefix. An empty text fails too: size() - 3 wraps
    // round, and the expected value becomes the bare prefix.
    EXPECT_EQ(zip3_text(t, zip),
              std::string(zip3_text(t, zip)).substr(0, zip3_text(t, zip).size() - 3) + zip.substr(0, 3));
    EXPECT_NE(scf_text(t, zip), "");
    EXPECT_NE(flats_scf_text(t, zip), "");
    EXPECT_EQ(letters_scheme5_text(t, zip).size(), 5u);
    EXPECT_EQ(flats_scheme5_text(t, zip).size(), 5u);
    EXPECT_TRUE(Line1_LTRS_5DG_L00(t, zip).ends_with(" " + zip));
    EXPECT_NE(Line1_LTRS_5DGS_L012(t, zip), "");
    EXPECT_NE(Line1_FLTS_5DGS_L012(t, zip), "");
    entry_scf entry;
    EXPECT_EQ(resolve_entry_scf(t, zip, entry), 0);
    l201a_origin origin;
    EXPECT_TRUE(origins.contains(zip.substr(0, 3))) << "every prefix has its L201A line";
    // The check above does not stop the test, so this skips the lookup for an origin without a
    // line.
    if (origins.contains(zip.substr(0, 3))) {
      ASSERT_EQ(set_l201a(t, origin, zip_prefix(zip)), 0);
      ++omx_lines;
      EXPECT_EQ(omx_marked(origin, zip), 1);  // an origin is near itself
      EXPECT_TRUE(origin.destination.ends_with(" " + origin.code));
    }
  }
  // Fails if the loop had no ZIPs to check, which would otherwise pass unnoticed.
  EXPECT_GT(omx_lines, 0);
  EXPECT_EQ(log(), "");
}

TEST_F(PresortgenTables, OneSeedGivesTheSameFiles) {
  ASSERT_EQ(generate(dir_.file("a"), {"--seed", "11"}).exit_code, 0);
  ASSERT_EQ(generate(dir_.file("b"), {"--seed", "11"}).exit_code, 0);
  ASSERT_EQ(generate(dir_.file("c"), {"--seed", "12"}).exit_code, 0);
  const auto a = files_of(dir_.file("a")), b = files_of(dir_.file("b")), c = files_of(dir_.file("c"));
  // write_labeling_files accounts for 11 files, so passing 12 takes others such as the zone
  // charts. It also keeps two empty folders from passing as equal.
  EXPECT_GT(a.size(), 12u);
  EXPECT_TRUE(a == b);
  // A different seed must change something, or the seed would have no effect.
  EXPECT_FALSE(a == c);
}

TEST_F(PresortgenTables, StatesKeepsTheirPrefixesOnly) {
  const nuvtest::program_result r = generate(dir_.file("root"), {"--states", "RI,VT"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The blanks on both sides keep a count such as 20 from matching.
  EXPECT_NE(r.out.find(" prefixes=2 "), std::string::npos) << r.out;  // 028 and 050 in the excerpt
  EXPECT_TRUE(std::filesystem::exists(dir_.file("root/USPSZONE.028")));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("root/USPSZONE.005")));
  labeling_tables t;
  ASSERT_EQ(load_labeling_tables(dir_.file("root/bin"), t), 0);
  // 00501 is outside the chosen states, so its lookups must come back empty.
  EXPECT_EQ(zip3_text(t, "00501"), "");
  EXPECT_EQ(Line1_LTRS_5DG_L00(t, "00501"), "");  // no ZIPs for prefixes not in use
}

// Every prefix in use has its origin mixed ADC line but those the caller
// leaves without one: the RI and VT tables hold lines for 028 and 050,
// and only 050 with --without-l201a 028.
TEST_F(PresortgenTables, L201aLineForEveryPrefixButThoseLeftOut) {
  // `more` holds the extra arguments of a case, `origins` the prefixes whose lines must then be in
  // L201A.txt, no more and no fewer.
  const struct {
    const char* name;
    std::vector<std::string> more;
    std::set<std::string> origins;
  } cases[] = {
      {"every prefix", {}, {"028", "050"}},
      {"one left out", {"--without-l201a", "028"}, {"050"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--states", "RI,VT"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    // Each case has its own root, so a file left by the first cannot satisfy the second.
    const std::string root = dir_.file(std::string("l201a_") + (c.more.empty() ? "all" : "some"));
    const nuvtest::program_result r = generate(root, args);
    ASSERT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
    std::set<std::string> origins;
    const std::string l201a = nuvtest::read_file(root + "/bin/L201A.txt");
    for (std::size_t at = 0; at < l201a.size(); at += kL201aLineBytes) origins.insert(l201a.substr(at, 3));
    EXPECT_EQ(origins, c.origins) << c.name;
  }
  // A prefix must be given with all three digits: "28" is refused as a usage error.
  EXPECT_EQ(generate(dir_.file("bad"), {"--without-l201a", "28"}).exit_code, 2);
}

TEST_F(PresortgenTables, ZoneChartsCoverEveryPrefixOnce) {
  ASSERT_EQ(generate(dir_.file("root")).exit_code, 0);
  int charts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() + "/root")) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("USPSZONE.")) continue;
    ++charts;
    SCOPED_TRACE(name);
    const std::string text = nuvtest::read_file(entry.path().string());
    // The + 2 steps over the CR LF to the first row. When nothing is found npos + 2 wraps round to
    // 1, which is why the next check compares with npos + 2.
    const std::size_t table = text.find("\r\n005") + 2;
    ASSERT_NE(table, std::string::npos + 2);
    EXPECT_EQ(text.rfind("005"), table);  // the parser starts at the last "005"
    // "USPSZONE." has 9 characters, so "USPSZONE.028" gives origin 28.
    const int origin = std::stoi(name.substr(9));
    // `next` is the prefix the coming row must start at, which rules out gaps and overlaps. A row
    // from 005 to 098 moves it from 5 to 99.
    int next = 5, origin_zone = 0;
    for (const std::string& line : split_fields(text.substr(table), '\n')) {
      if (line.empty()) continue;
      int from = 0, to = 0, zone = 0;
      char dash = 0;
      // A row is either a range with a dash or a single prefix with its zone. A single one yields
      // fewer than four fields here and is read again below.
      const bool range = std::sscanf(line.c_str(), "%3d%c%3d %d", &from, &dash, &to, &zone) == 4 && dash == '-';
      if (!range) {
        ASSERT_EQ(std::sscanf(line.c_str(), "%3d %d", &from, &zone), 2) << line;
        to = from;
      }
      EXPECT_TRUE(line.ends_with("\r")) << line;
      EXPECT_EQ(from, next) << line;
      EXPECT_GE(to, from);
      EXPECT_GE(zone, 1);
      EXPECT_LE(zone, 8);
      if (from <= origin && origin <= to) origin_zone = zone;
      next = to + 1;
    }
    // The last row must end at 999.
    EXPECT_EQ(next, 1000);
    // The origin's own prefix lies in its own SCF at no distance, which is zone 1.
    EXPECT_EQ(origin_zone, 1);
    // The presort's own parser reads the chart whole: no prefix skipped.
    zone_table parsed;
    EXPECT_EQ(parse_zone_chart(entry.path().string(), parsed), 0);
    EXPECT_EQ(zone_of_prefix(parsed, origin), 1);
  }
  // Guards against a loop that found no charts, or too few, and so checked little.
  EXPECT_GT(charts, 40);
}

struct band_case {
  double miles;
  bool same_scf;
  int zone;
};

// The pairs around a limit show that the limit belongs to the lower zone: 150 miles is zone 2 and
// 150.5 is zone 3. A shared SCF gives zone 1 at 0 miles but has no effect at 150.5.
TEST(PresortgenZones, Bands) {
  const band_case kBands[] = {{0, true, 1},     {0, false, 2},     {150, false, 2},   {150.5, true, 3},
                              {300, false, 3},  {300.5, false, 4}, {600, false, 4},   {1000, false, 5},
                              {1400, false, 6}, {1800, false, 7},  {1800.5, false, 8}};
  for (const band_case& b : kBands) EXPECT_EQ(zone_for_miles(b.miles, b.same_scf), b.zone) << b.miles;
}

// Exit code 2 stands for a wrong command line: no --zips, a seed that is not a number, or an
// unknown command. A well-formed command whose ZIP file does not exist ends with 1.
TEST(PresortgenArguments, Refused) {
  nuvtest::temp_dir dir;
  EXPECT_EQ(nuvtest::run_program({PRESORTGEN_PROGRAM, "tables", "--root", dir.path()}).exit_code, 2);
  EXPECT_EQ(
      nuvtest::run_program({PRESORTGEN_PROGRAM, "tables", "--zips", excerpt(), "--root", dir.path(), "--seed", "x"})
          .exit_code,
      2);
  EXPECT_EQ(nuvtest::run_program({PRESORTGEN_PROGRAM, "tables", "--zips", dir.file("none.csv"), "--root", dir.path()})
                .exit_code,
            1);
  EXPECT_EQ(nuvtest::run_program({PRESORTGEN_PROGRAM, "nothing"}).exit_code, 2);
}

}  // namespace

// refgen's eLOT section files: one per ZIP section with routes, each route
// read back as described, every word kind used, and descriptions that
// cannot be written.
#include "tools/refgen/elot_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/log.h"
#include "refdata/elot.h"
#include "refdata/elot_format.h"
#include "refdata/zip4_cursor.h"
#include "tools/refgen/refgen_test_support.h"

namespace {

namespace ef = elot_format;

// Adds the reader to the built universe: the base SetUp runs first, then openelot loads the folder
// of section files, so a test can compare the reader's answers with built_.u or walk the bytes in
// built_.data.
class UniverseElot : public refgen_test::universe_files {
 protected:
  void SetUp() override {
    universe_files::SetUp();
    // The log is opened before the reader because the failure message of the openelot check below
    // quotes it.
    NUVLogInit(dir_.file("elot.log").c_str(), "", 0);
    // One flag per section, 0 to 99, all set. Section 11 is therefore asked for although it has no
    // file, and openelot must still return 0.
    std::array<uint8_t, 100> all;
    all.fill(1);
    ASSERT_EQ(openelot(folder(data_folder::elot).c_str(), refgen_test::kVersion, all), 0)
        << nuvtest::read_file(dir_.file("elot.log"));
  }
  // googletest also runs this when an ASSERT in SetUp failed, so elot_free may follow an openelot
  // that did not succeed.
  void TearDown() override { elot_free(); }
};

TEST_F(UniverseElot, OneFilePerSectionWithRoutes) {
  std::vector<std::string> names;
  for (const data_file& f : built_.data.files) {
    if (f.folder == data_folder::elot) names.push_back(f.name);
  }
  // The vectors are compared in order, so this checks ascending sections as well as the names. A
  // section keeps two digits: ZIP 00999 gives 999 / 1000 = 0, hence Z00.
  EXPECT_EQ(names, (std::vector<std::string>{"ML0125.Z00", "ML0125.Z10", "ML0125.Z12", "ML0125.Z14", "ML0125.Z78"}));
}

TEST_F(UniverseElot, EveryRouteReadsBackAsDescribed) {
  int routes = 0;
  for (const u_state& st : built_.u.states) {
    for (const u_elot_route& r : st.elot) {
      SCOPED_TRACE(r.zip + " " + r.route);
      ++routes;
      // An ASSERT, since the loop below indexes got.entries up to the described count and would
      // run past a shorter result.
      ASSERT_EQ(elot_section(r.zip.c_str(), r.route.c_str()), static_cast<int>(r.entries.size()));
      const elot_thread_state& got = thread_elot_state();
      for (size_t i = 0; i < r.entries.size(); ++i) {
        const u_elot_entry& want = r.entries[i];
        const elot_entry& e = got.entries[i];
        // The description holds add-ons as text and the reader as numbers; stoi reads base 10, so
        // "0012" compares as 12.
        EXPECT_EQ(e.addon_low, std::stoi(want.addon_low)) << i;
        EXPECT_EQ(e.addon_high, std::stoi(want.addon_high)) << i;
        EXPECT_EQ(e.point_low, want.point_low) << i;
        EXPECT_EQ(e.point_high, want.point_high) << i;
        EXPECT_EQ(e.sequence, want.sequence) << i;
        EXPECT_EQ(e.direction, want.direction) << i;
      }
    }
  }
  // Keeps the test from passing on empty `elot` lists, where the loops above would check nothing.
  EXPECT_GE(routes, 8);
  // Brooklyn's section 11 is served but has no file: no eLOT.
  EXPECT_EQ(elot_section("11201", "C020"), 0);
  EXPECT_STREQ(elot_code("11201", "C020", "3002", "05"), "D0000");
}

// The word kinds of a section file.
std::set<int> word_kinds(const std::vector<uint8_t>& file) {
  std::set<int> kinds;
  zip4_cursor c(file);
  uint32_t count = 0;
  EXPECT_TRUE(c.get_u32(&count));
  for (uint32_t i = 0; i < count; ++i) {
    // Each index entry gets a cursor of its own, placed by its number: key and offset of four
    // bytes each, then a length of two. The offset counts from the start of the file.
    zip4_cursor entry{std::span(file).subspan(ef::kCountSize + i * ef::kIndexEntrySize)};
    uint32_t key = 0, offset = 0;
    uint16_t length = 0;
    EXPECT_TRUE(entry.get_u32(&key) && entry.get_u32(&offset) && entry.get_u16(&length));
    // The span ends with the route, so the loop below stops at the route's last word instead of
    // running into the next one.
    zip4_cursor words{std::span(file).subspan(offset, length)};
    uint16_t w = 0, skip = 0;
    while (words.get_u16(&w)) {
      const int kind = w >> ef::kWordKindShift;
      kinds.insert(kind);
      // The words after the first: m pairs for kind 1, the add-on high and
      // the sequence for kind 3, the sequence for kinds 0 and 2.
      uint8_t pairs = 0;
      int more = kind == ef::kKindRange ? 2 : 1;
      // Here a one-byte count m comes before the pairs. With m = 3 the loop below skips 6 words,
      // so the whole item takes 2 + 1 + 12 = 15 bytes. A wrong skip would make the next data word
      // pass for a kind.
      if (kind == ef::kKindAddonPoints) {
        EXPECT_TRUE(words.get_u8(&pairs));
        more = 2 * pairs;
      }
      for (int k = 0; k < more; ++k) {
        EXPECT_TRUE(words.get_u16(&skip));
      }
    }
  }
  return kinds;
}

TEST_F(UniverseElot, UsesEveryWordKind) {
  std::set<int> kinds;
  for (const data_file& f : built_.data.files) {
    if (f.folder != data_folder::elot) continue;
    const std::set<int> k = word_kinds(f.bytes);
    kinds.insert(k.begin(), k.end());
  }
  // Equality of sets fails both when a kind is never written and when an unknown kind number turns
  // up.
  EXPECT_EQ(kinds, (std::set<int>{ef::kKindAddon, ef::kKindAddonPoints, ef::kKindOpenRange, ef::kKindRange}));
}

struct BadRoute {
  const char* name;
  const char* elot;  // the state's "elot" list
  const char* error;
};

// The place named depends on the check that refuses: an entry, a route or only a section. In
// "100011001" the ZIP 10001 is followed by 1 for type C and the digits 001. RouteTwice uses
// different add-ons, so the repeated route alone is at fault.
const BadRoute kBadRoutes[] = {
    {"ZipOfNoState", R"([{"zip": "10002", "route": "C001", "entries": [{"addon": "0001", "sequence": 1}]}])",
     "states[0].elot[0]: ZIP 10002 is not a ZIP of NY"},
    {"RouteWithoutDigits", R"([{"zip": "10001", "route": "C01", "entries": [{"addon": "0001", "sequence": 1}]}])",
     "states[0].elot[0]: route must be a type letter and three digits"},
    {"RouteTypeUnknown", R"([{"zip": "10001", "route": "G001", "entries": [{"addon": "0001", "sequence": 1}]}])",
     "states[0].elot[0]: route must be B, C, H or R"},
    {"AddonNotFourDigits", R"([{"zip": "10001", "route": "C001", "entries": [{"addon": "1", "sequence": 1}]}])",
     "states[0].elot[0].entries[0]: add-ons are four digits"},
    {"PointPast99",
     R"([{"zip": "10001", "route": "C001", "entries": [{"addon": "0001", "points": [5, 100], "sequence": 1}]}])",
     "states[0].elot[0]: route 100011001: delivery points must be 0 to 99"},
    {"RouteTwice",
     R"([{"zip": "10001", "route": "C001", "entries": [{"addon": "0001", "sequence": 1}]},
         {"zip": "10001", "route": "C001", "entries": [{"addon": "0002", "sequence": 2}]}])",
     "elot section 10: a route is given twice"},
};

class UniverseElotBadRoute : public testing::TestWithParam<BadRoute> {};

TEST_P(UniverseElotBadRoute, IsRefusedWithItsPlace) {
  const std::string json = std::string(R"({"states": [{"code": "NY", "cities": [{"name": "C"}],
      "zips": [{"zip": "10001", "city": "C"}], "elot": )") +
                           GetParam().elot + "}]}";
  std::string error;
  const std::optional<universe> u = parse_universe(json, error);
  // The description must parse, which shows that the refusal comes from build_data_files and not
  // from the JSON reader.
  ASSERT_TRUE(u.has_value()) << error;
  amsii_rows rows = refgen_test::rows_of(*u);
  EXPECT_FALSE(build_data_files(*u, refgen_test::kVersion, rows, error).has_value());
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Routes, UniverseElotBadRoute, testing::ValuesIn(kBadRoutes),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

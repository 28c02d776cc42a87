// The universe generator on the checked-in excerpts of the public files:
// every record kind at small scale, the same result whatever the number of
// threads, and another universe for another seed.
#include "tools/refgen/scale_universe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/support/test_support.h"
#include "tools/refgen/amsii_rows.h"
#include "tools/refgen/data_files.h"
#include "tools/refgen/refgen_test_support.h"

namespace {

const std::string kPlaces = nuvtest::source_dir() + "/testdata/universe/places/";

scale_universe generate(uint64_t seed, int jobs) {
  std::string error;
  std::optional<std::vector<place_zip>> zips = read_zip_places(nuvtest::read_file(kPlaces + kZipPlacesFile), error);
  EXPECT_TRUE(zips.has_value()) << error;
  const auto aliases = read_city_aliases(nuvtest::read_file(kPlaces + kAliasPlacesFile), error);
  EXPECT_TRUE(aliases.has_value()) << error;
  if (!zips || !aliases) return {};
  place_unlocated_zips(*zips);
  scale_options o;
  o.seed = seed;
  o.jobs = jobs;
  std::optional<scale_universe> s = generate_scale_universe(*zips, *aliases, o, error);
  EXPECT_TRUE(s.has_value()) << error;
  return s ? std::move(*s) : scale_universe{};
}

const scale_universe& seed_one() {
  static const scale_universe s = generate(1, 1);
  return s;
}

const std::string& truth_text(const scale_universe& s) { return s.truth; }

using refgen_test::split;

TEST(SmallUniverse, HoldsEveryRecordKind) {
  std::map<std::string, int64_t> all;
  for (const auto& [state, counts] : seed_one().counts) {
    for (const auto& [kind, n] : counts) all[kind] += n;
  }
  for (const std::string& kind : kScaleRecordKinds) EXPECT_GT(all[kind], 0) << kind;
}

TEST(SmallUniverse, ServesEveryStateOfTheStateTable) {
  const scale_universe& s = seed_one();
  EXPECT_EQ(s.u.states.size(), 62u);
  for (const u_state& st : s.u.states) {
    EXPECT_GE(st.zips.size(), st.code == "AS" || st.code == "PW" ? 1u : 2u) << st.code;
    EXPECT_LE(st.zips.size(), 3u) << st.code;
  }
  EXPECT_GT(s.points, 40000);
  EXPECT_LT(s.points, 60000);
  EXPECT_EQ(s.points, static_cast<int64_t>(s.u.dpv.points.size()));
  EXPECT_LT(s.csv_zips, s.zips);
}

TEST(SmallUniverse, IsTheSameWhateverTheThreadsAndDiffersByTheSeed) {
  const scale_universe eight = generate(1, 8);
  EXPECT_EQ(truth_text(eight), truth_text(seed_one()));
  EXPECT_EQ(eight.u.dpv.points.size(), seed_one().u.dpv.points.size());
  std::string error;
  const std::optional<amsii_rows> a = build_amsii_rows(seed_one().u, "0125", error);
  const std::optional<amsii_rows> b = build_amsii_rows(eight.u, "0125", error);
  ASSERT_TRUE(a && b) << error;
  ASSERT_EQ(a->tables.size(), b->tables.size());
  for (std::size_t i = 0; i < a->tables.size(); ++i) EXPECT_EQ(a->tables[i].rows, b->tables[i].rows) << a->tables[i].table;
  EXPECT_NE(truth_text(generate(2, 2)), truth_text(seed_one()));
}

// Every truth line is a delivery address of one ZIP of the universe, and
// the truth holds every kind of line and record type.
TEST(SmallUniverse, TruthLinesAreAddressesOfTheUniverse) {
  std::vector<std::string> columns = split(kTruthColumns, '\t');
  columns.erase(columns.begin());  // the lines are kept without their id
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
  };
  std::set<std::string> zips, kinds, types;
  for (const u_state& st : seed_one().u.states) {
    for (const u_zip& z : st.zips) zips.insert(z.zip);
  }
  const std::vector<std::string> lines = split(seed_one().truth, '\n');
  EXPECT_EQ(static_cast<int64_t>(lines.size()), seed_one().truth_lines + 1);  // the text ends in LF
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::vector<std::string> f = split(lines[i], '\t');
    ASSERT_EQ(f.size(), columns.size()) << lines[i];
    EXPECT_TRUE(zips.count(f[column("zip")])) << lines[i];
    EXPECT_EQ(f[column("addon")].size(), 4u) << lines[i];
    EXPECT_EQ(f[column("dp")].size(), 2u) << lines[i];
    kinds.insert(f[column("kind")]);
    types.insert(f[column("type")]);
    if (f[column("kind")] == "lacs") {
      EXPECT_FALSE(f[column("old_line")].empty());
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"default", "lacs", "nonpoint", "point"}));
  EXPECT_EQ(types, (std::set<std::string>{"F", "H", "M", "P", "R", "S"}));
}

// Each truth line has the records that lead the engine to it: an old
// LACSLink line its old street (or route) in the LACSLink street table and
// a new-address record holding its own number; a firm the FIRM record of
// its street at its number; an APO, FPO or DPO ZIP military units only.
TEST(SmallUniverse, TruthLinesHaveTheRecordsThatLeadToThem) {
  const scale_universe& s = seed_one();
  std::vector<std::string> columns = split(kTruthColumns, '\t');
  columns.erase(columns.begin());
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
  };
  std::set<std::string> old_streets, new_records, firm_records, military_zips;
  for (const u_lacs_street& x : s.u.lacslink.streets) {
    old_streets.insert(x.zip + "|" + x.name.name + (x.name.suffix.empty() ? "" : " " + x.name.suffix));
  }
  for (const u_lacs_record& r : s.u.lacslink.records) new_records.insert(r.zip4 + "|" + r.primary_low);
  for (const u_state& st : s.u.states) {
    for (const u_street& x : st.streets) {
      for (const u_range& r : x.ranges) {
        if (r.code == "FIRM") firm_records.insert(x.zip + "|" + x.predir + "|" + x.name + "|" + x.suffix + "|" + r.low);
      }
    }
    if (st.code == "AA" || st.code == "AE" || st.code == "AP") {
      for (const u_zip& z : st.zips) military_zips.insert(z.zip);
    }
  }
  int lacs = 0, firms = 0, military = 0;
  for (const std::string& line : split(s.truth, '\n')) {
    if (line.empty()) continue;
    const std::vector<std::string> f = split(line, '\t');
    const std::string zip = f[column("zip")], primary = f[column("primary")];
    if (f[column("kind")] == "lacs") {
      ++lacs;
      const std::string old = f[column("old_line")];
      const std::string street = old.starts_with("RR ") ? old.substr(0, old.find(" BOX ")) : old.substr(old.find(' ') + 1);
      EXPECT_TRUE(old_streets.count(zip + "|" + street)) << line;
      EXPECT_TRUE(new_records.count(zip + f[column("addon")] + "|" + primary)) << line;
    }
    if (f[column("type")] == "F") {
      ++firms;
      EXPECT_TRUE(firm_records.count(zip + "|" + f[column("predir")] + "|" + f[column("street")] + "|" +
                                     f[column("suffix")] + "|" + primary))
          << line;
    }
    if (military_zips.count(zip) != 0) {
      ++military;
      EXPECT_EQ(f[column("type")], "M") << line;
    }
  }
  EXPECT_GT(lacs, 0);
  EXPECT_GT(firms, 0);
  EXPECT_GT(military, 0);
}

// A taker that fails stops the generating threads: nothing waits for
// ever, and no state comes after the failed one.
TEST(SmallUniverse, AFailedTakeStopsTheGeneration) {
  std::string error;
  const std::optional<std::vector<place_zip>> zips =
      read_zip_places(nuvtest::read_file(kPlaces + kZipPlacesFile), error);
  const auto aliases = read_city_aliases(nuvtest::read_file(kPlaces + kAliasPlacesFile), error);
  ASSERT_TRUE(zips && aliases) << error;
  scale_options o;
  o.jobs = 4;
  const std::optional<scale_generator> g = scale_generator::plan(*zips, *aliases, o, error);
  ASSERT_TRUE(g) << error;
  std::vector<std::string> taken;
  EXPECT_FALSE(g->run([&](scale_state&& s) {
    taken.push_back(s.st.code);
    return taken.size() < 3;
  }));
  ASSERT_EQ(taken.size(), 3u);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], g->frame().states[i].code);
}

TEST(ScaleNames, ReadAndWrite) {
  for (const universe_scale s : {universe_scale::small, universe_scale::state, universe_scale::national}) {
    EXPECT_EQ(parse_scale(scale_name(s)), s);
  }
  EXPECT_FALSE(parse_scale("tiny").has_value());
}

}  // namespace

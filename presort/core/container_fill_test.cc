// Filling containers: bundle_fit at its limits, the container and bundle
// checks, and whole passes in which every piece ends placed exactly once or
// counted as left.
#include "presort/core/container_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "presort/core/grouping_test_lists.h"
#include "tests/support/test_support.h"

namespace {

using grouping_testing::piece_set;
using grouping_testing::test_lists;

using LoggedTest = grouping_testing::logged_test;

struct fit_case {
  const char* name;
  int32_t bundle;  // pieces of the package already in the container
  bundle_request request;
  int32_t place;
  int32_t state;
};
void PrintTo(const fit_case& c, std::ostream* os) { *os << c.name; }

// Fields of bundle_request: first_class, sack, pack_left, package_left,
// group, room, bundle_minimum, container_minimum, in_container.
const fit_case kFitCases[] = {
    {"WholeGroupFits", 0, {false, false, 100, 20, 20, 500, 10, 0, 0}, 20, kBundleGoOn},
    {"RoomOneUnderBundleMinimumCloses", 0, {false, false, 100, 20, 20, 9, 10, 0, 50}, 0, kBundleClose},
    {"RoomAtBundleMinimumLeavesAFullBundle", 0, {false, false, 100, 20, 20, 10, 10, 0, 50}, 10, kBundleGoOn},
    {"RoomOneOverBundleMinimum", 0, {false, false, 100, 20, 20, 11, 10, 0, 50}, 10, kBundleGoOn},
    {"PackageOneUnderTwiceTheMinimumIsNotSplit", 0, {false, false, 100, 19, 19, 15, 10, 0, 50}, 0, kBundleClose},
    {"PackageAtTwiceTheMinimumSplits", 0, {false, false, 100, 20, 20, 15, 10, 0, 50}, 10, kBundleGoOn},
    {"FirstClassPackOneUnderMinimumStops", 0, {true, false, 149, 20, 20, 500, 10, 150, 0}, 0, kBundleStop},
    {"FirstClassPackAtMinimumFills", 0, {true, false, 150, 20, 20, 500, 10, 150, 0}, 20, kBundleGoOn},
    {"FirstClassPackOneOverMinimumFills", 0, {true, false, 151, 20, 20, 500, 10, 150, 0}, 20, kBundleGoOn},
    {"ReserveKeepsTheMinimumForTheNextContainer", 0, {false, false, 200, 60, 60, 100, 10, 150, 0}, 50, kBundleGoOn},
    {"ContainerAtMinimumClosesForTheLastPackage", 0, {false, false, 200, 60, 60, 100, 10, 150, 150}, 0,
     kBundleClose},
    {"ContainerOneUnderMinimumKeepsTheReserve", 0, {false, false, 200, 60, 60, 100, 10, 150, 149}, 50, kBundleGoOn},
    {"SackSplitLeavesABundleOfTheGroup", 0, {false, true, 100, 30, 30, 25, 10, 0, 50}, 20, kBundleGoOn},
    {"SackRoomUnderBundleMinimumCloses", 0, {false, true, 100, 30, 30, 9, 10, 0, 50}, 0, kBundleClose},
    {"SackGroupUnderTwiceTheMinimumIsNotSplit", 0, {false, true, 100, 19, 19, 15, 10, 0, 50}, 0, kBundleClose},
    {"StartedBundleGoesOnWhenThePackFits", 5, {false, false, 30, 15, 15, 40, 10, 20, 5}, 15, kBundleGoOn},
    {"StartedFirstClassBundleLeavesAFullBundle", 5, {true, false, 100, 15, 15, 10, 10, 0, 5}, 5, kBundleGoOn},
    {"NoBundleMinimumPlacesWhatFits", 0, {false, false, 100, 30, 30, 7, 0, 0, 50}, 7, kBundleGoOn},
    {"NoRoomAtAllCloses", 0, {false, false, 100, 30, 30, 0, 0, 0, 50}, 0, kBundleClose},
};

class BundleFit : public LoggedTest, public testing::WithParamInterface<fit_case> {};

TEST_P(BundleFit, PlacesAndDecides) {
  const fit_case& c = GetParam();
  int32_t state = c.bundle;
  EXPECT_EQ(bundle_fit(&state, c.request), c.place);
  EXPECT_EQ(state, c.state);
}

INSTANTIATE_TEST_SUITE_P(Limits, BundleFit, testing::ValuesIn(kFitCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct check_case {
  const char* name;
  int level;
  int32_t count;
  int scf;
  const char* line;  // nullptr: nothing logged
};
void PrintTo(const check_case& c, std::ostream* os) { *os << c.name; }

// Minimum 150, maximum 500, container 7.
const check_case kCheckCases[] = {
    {"OneUnderMinimum", LEVEL_AUTO_5DG, 149, 0, "ERROR Light Container container=7 cnt=149 min=150 max=500 scf=0"},
    {"AtMinimum", LEVEL_AUTO_5DG, 150, 0, nullptr},
    {"AtMaximum", LEVEL_AUTO_5DG, 500, 0, nullptr},
    {"OneOverMaximum", LEVEL_AUTO_5DG, 501, 0, "ERROR Heavy Container container=7 cnt=501 min=150 max=500 scf=0"},
    {"EntryScfThreeDigit", LEVEL_AUTO_3DG, 1, 1,
     "SCF Light Container OK -  container=7 cnt=1 min=150 max=500 scf=1"},
    {"EntryScfNonAutomationThreeDigit", LEVEL_PRS_3DG, 1, 1,
     "SCF Light Container OK -  container=7 cnt=1 min=150 max=500 scf=1"},
    {"EntryScfSchemeIsLight", LEVEL_AUTO_3DGS, 1, 1, "ERROR Light Container container=7 cnt=1 min=150 max=500 scf=1"},
    {"MixedAadc", LEVEL_AUTO_MAAD, 3, 0, "MXD Light Container OK -  container=7 cnt=3 min=150 max=500 scf=0"},
    {"MixedAdcNonAutomation", LEVEL_PRS_MADC, 3, 0,
     "MXD Light Container OK -  container=7 cnt=3 min=150 max=500 scf=0"},
    {"OriginMixedIsLight", LEVEL_AUTO_OMX, 3, 0, "ERROR Light Container container=7 cnt=3 min=150 max=500 scf=0"},
};

class ContainerCheck : public LoggedTest, public testing::WithParamInterface<check_case> {};

TEST_P(ContainerCheck, LogsOutsideTheLimits) {
  const check_case& c = GetParam();
  EXPECT_EQ(check_container_fill("fcmFlats_tray()", c.level, c.count, 150, 500, c.scf, 7), c.line != nullptr);
  const std::string text = log();
  if (c.line == nullptr) {
    EXPECT_EQ(text.find("Container"), std::string::npos) << text;
  } else {
    EXPECT_NE(text.find(std::string(c.line) + "\nfcmFlats_tray()\n"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, ContainerCheck, testing::ValuesIn(kCheckCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LoggedTest, ShortBundleAtItsLimits) {
  EXPECT_EQ(short_bundle_check(0, 10, 3), 0);
  EXPECT_EQ(short_bundle_check(10, 10, 3), 0);
  EXPECT_EQ(short_bundle_check(9, 10, 3), 1);
  EXPECT_NE(log().find("ERROR Short Bundle container=3 cnt=9 min=10"), std::string::npos);
}

TEST_F(LoggedTest, SmallBundleNamesWhereItHappened) {
  log_small_bundle(false, 4, 1, LEVEL_AUTO_5DG, LEVEL_AUTO_3DG, 10, 150);
  log_small_bundle(true, 3, 2, LEVEL_AUTO_ADC, LEVEL_AUTO_ADC, 10, 150);
  const std::string text = log();
  EXPECT_NE(text.find("*** ERROR *** small-bundle=4 sack=1\ntray  group_level=3  tray_level=5  bundle_minimum=10  "
                      "container_minimum=150\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("*** ERROR *** small-bundle=3 sack=2\ntray.while  group_level=8"), std::string::npos) << text;
  // A builder with its own name: the Periodicals non-automation trays.
  log_small_bundle(false, 5, 7, LEVEL_PRS_5DG, LEVEL_PRS_5DG, 6, 24, "tray_na");
  log_small_bundle(true, 2, 8, LEVEL_PRS_ADC, LEVEL_PRS_ADC, 6, 24, "tray_na");
  const std::string named = log();
  EXPECT_NE(named.find("*** ERROR *** small-bundle=5 tray=7\ntray_na  group_level=12  tray_level=12  "
                       "bundle_minimum=6  container_minimum=24\n"),
            std::string::npos)
      << named;
  EXPECT_NE(named.find("*** ERROR *** small-bundle=2 tray=8\ntray_na.while  group_level=17"), std::string::npos)
      << named;
}

// Records where the filling put every piece.
struct placement {
  std::vector<int64_t> offsets;
  std::vector<int32_t> container_counts;
  std::vector<int32_t> asked;  // what a builder sizing its containers was asked

  static void place(void* context, const PACK&, const SORT_GROUP&, PIECE* first, int32_t count, int32_t) {
    auto& self = *static_cast<placement*>(context);
    for (const PIECE* p = first; count-- > 0; p = p->next) self.offsets.push_back(p->offset);
  }
  static void close(void* context, const PACK&, int32_t, int32_t count) {
    static_cast<placement*>(context)->container_counts.push_back(count);
  }
  container_sink sink() { return {place, close, this}; }
};

class Filling : public LoggedTest {
 protected:
  static engine_settings settings(mail_class c, int32_t package, int32_t minimum, int32_t maximum) {
    engine_settings e;
    e.class_code = c;
    e.shape = kShapeFlat;
    e.package_size = package;
    e.container_minimum = minimum;
    e.container_maximum = maximum;
    std::snprintf(e.entry_zip, sizeof e.entry_zip, "10005");
    return e;
  }
  // Groups the pieces at `level` in whole runs (package size as set) and
  // packs them; returns the packs made, or -100 when no group was made.
  int group_and_pack(grouping_engine& engine, piece_key_kind key, LEVEL level, pack_key_kind pack, pack_rule rule) {
    const group_level groups{"Group_TEST()", "add_test_group", key, split_rule::whole_run, level, level, true};
    if (build_groups(engine, pieces_.tree(), groups, nullptr) <= 0) return -100;
    return build_packs(engine, {"Pack_TEST()", "add_test_pack", pack, rule, level});
  }

  // Groups the pieces at `grouped`, split by `split`, and packs every group
  // in one pack of `packed`; returns the groups made, or -100 when that one
  // pack was not made.
  int group_into_one_pack(grouping_engine& engine, piece_set& pieces, piece_key_kind key, split_rule split,
                          LEVEL grouped, pack_key_kind pack, LEVEL packed) {
    const group_level groups{"Group_TEST()", "add_test_group", key, split, grouped, grouped, true};
    const int made = build_groups(engine, pieces.tree(), groups, nullptr);
    if (build_packs(engine, {"Pack_TEST()", "add_test_pack", pack, pack_rule::one_pack, packed}) != 1) return -100;
    return made;
  }

  // Packages of 15 pieces of 10001, 10002 and 10003 in one 3-digit pack
  // at LEVEL_AUTO_5DG.
  void pack_three_packages_of_15(grouping_engine& engine) {
    for (const char* zip : {"10001", "10002", "10003"}) {
      for (int i = 0; i < 15; ++i) pieces_.add(zip);
    }
    ASSERT_EQ(group_and_pack(engine, piece_key_kind::five_digit, LEVEL_AUTO_5DG, pack_key_kind::three_digit,
                             pack_rule::runs),
              1);
  }

  test_lists lists_;
  piece_set pieces_;
};

TEST_F(Filling, EntryScfPackBelowTheMinimumIsFilledAndLoggedOk) {
  pieces_.add({"10001", "10002"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(kClassStandard, 1, 150, 500));
  ASSERT_EQ(group_and_pack(engine, piece_key_kind::three_digit, LEVEL_AUTO_3DG, pack_key_kind::three_digit,
                           pack_rule::runs_or_entry_scf),
            1);
  placement where;
  fill_tally tally;
  ASSERT_EQ(fill_level(engine, LEVEL_AUTO_3DG, false, "stdFlats_tray()", where.sink(), &tally), 1);
  EXPECT_EQ(tally.placed, 2);
  EXPECT_EQ(where.container_counts, std::vector<int32_t>{2});
  EXPECT_NE(log().find("SCF Light Container OK -  container=1 cnt=2 min=150 max=500 scf=1"), std::string::npos);
}

TEST_F(Filling, PackageUnderTwiceTheBundleMinimumStaysInOneContainer) {
  // Three packages of 15 under a maximum of 40: none is split, so the
  // containers hold 30 and 15.
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(kClassStandard, 10, 0, 40));
  pack_three_packages_of_15(engine);
  placement where;
  ASSERT_EQ(fill_level(engine, LEVEL_AUTO_5DG, false, "stdFlats_tray()", where.sink(), nullptr), 2);
  EXPECT_EQ(where.container_counts, (std::vector<int32_t>{30, 15}));
}

// A builder that sizes each new container by its destination's pieces:
// the same three packages in containers of 20 go one to a container, and
// the builder is asked once per container with the pieces left of the
// package it opens with.
TEST_F(Filling, NewContainerTakesTheRoomItsBuilderGives) {
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(kClassStandard, 10, 0, 40));
  pack_three_packages_of_15(engine);
  placement where;
  container_sink sink = where.sink();
  sink.room = [](void* context, const PACK&, const SORT_GROUP&, int32_t destination_left) {
    static_cast<placement*>(context)->asked.push_back(destination_left);
    return int32_t(20);
  };
  ASSERT_EQ(fill_level(engine, LEVEL_AUTO_5DG, false, "stdFlats_tray()", sink, nullptr), 3);
  EXPECT_EQ(where.container_counts, (std::vector<int32_t>{15, 15, 15}));
  EXPECT_EQ(where.asked, (std::vector<int32_t>{15, 15, 15}));
}

// A tray builder logs a package that ends in its tray below the package
// size: here the entry SCF's 3-digit package of 6 under a minimum of 10.
TEST_F(Filling, TrayLogsAPackageEndingBelowThePackageSize) {
  for (int i = 0; i < 6; ++i) pieces_.add("10001");
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(kClassFirstClass, 10, 0, 500));
  // A group of any length (the entry SCF's), packed as the entry SCF's.
  const group_level groups{"Group_TEST()", "add_test_group", piece_key_kind::three_digit, split_rule::mixed,
                           LEVEL_AUTO_3DG, LEVEL_AUTO_3DG, true};
  ASSERT_EQ(build_groups(engine, pieces_.tree(), groups, nullptr), 1);
  ASSERT_EQ(build_packs(engine, {"Pack_TEST()", "add_test_pack", pack_key_kind::three_digit,
                                 pack_rule::runs_or_entry_scf, LEVEL_AUTO_3DG}),
            1);
  fill_tally tally;
  ASSERT_EQ(fill_level(engine, LEVEL_AUTO_3DG, false, "tray_fcm()", {}, &tally), 1);
  EXPECT_EQ(tally.placed, 6);
  EXPECT_NE(log().find("*** ERROR *** small-bundle=6 sack=1\ntray  group_level=5  tray_level=5  bundle_minimum=10"),
            std::string::npos)
      << log();
}

TEST_F(Filling, NothingFittingAnEmptyContainerLeavesThePackCounted) {
  for (int i = 0; i < 12; ++i) pieces_.add("10001");
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(kClassStandard, 10, 0, 9));
  ASSERT_EQ(group_and_pack(engine, piece_key_kind::five_digit, LEVEL_AUTO_5DG, pack_key_kind::five_digit,
                           pack_rule::runs),
            1);
  fill_tally tally;
  ASSERT_EQ(fill_level(engine, LEVEL_AUTO_5DG, false, "stdFlats_tray()", {}, &tally), 0);
  EXPECT_EQ(tally.pieces, 12);
  EXPECT_EQ(tally.unplaced, 12);
  EXPECT_NE(log().find("ERROR: nothing fits an empty container"), std::string::npos);
}

// A package of several groups (an ADC package cut by 3-digit prefix, left
// over into the mixed ADC sack) goes whole into a sack or waits for the
// next one: judged by its first group alone, the package of 2 + 2 + 4
// pieces started in the 6 pieces left of a sack of 12 and ended as two
// short parts of 4.
TEST_F(Filling, SackTakesAPackageOfSeveralGroupsWhole) {
  for (int i = 0; i < 6; ++i) pieces_.add("10001");  // ADC 100: one package of 6
  for (const char* zip : {"11001", "11001", "11101", "11101", "11201", "11201", "11201", "11201"}) {
    pieces_.add(zip);  // ADC 110: one package of 8 in three groups
  }
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(kClassPeriodicals, 6, 0, 12));
  ASSERT_EQ(group_into_one_pack(engine, pieces_, piece_key_kind::adc, split_rule::by_prefix, LEVEL_AUTO_ADC,
                                pack_key_kind::adc, LEVEL_AUTO_MADC),
            4);
  placement where;
  fill_tally tally;
  ASSERT_EQ(fill_level(engine, LEVEL_AUTO_MADC, true, "sack()", where.sink(), &tally), 2);
  EXPECT_EQ(tally.placed, 14);
  EXPECT_EQ(where.container_counts, (std::vector<int32_t>{6, 8}));
  EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
}

// Under the Periodicals flats rule an origin mixed ADC package has no
// bundle minimum, so a sack below twice the package size takes it in parts.
TEST_F(Filling, OriginMixedPackagesFreeOfTheBundleMinimum) {
  const struct {
    bool free;
    int64_t unplaced;
    std::vector<int32_t> containers;
  } cases[] = {{false, 11, {}}, {true, 0, {9, 2}}};
  for (const auto& c : cases) {
    piece_set pieces;
    for (int i = 0; i < 11; ++i) pieces.add("10001");
    engine_settings s = settings(kClassPeriodicals, 6, 0, 9);
    if (c.free) s.package_minimum = package_minimum_rule::mixed_levels_free;
    grouping_engine engine(kPresortPolicy, lists_.keys(), s);
    ASSERT_EQ(group_into_one_pack(engine, pieces, piece_key_kind::five_digit, split_rule::whole_run, LEVEL_AUTO_OMX,
                                  pack_key_kind::five_digit, LEVEL_AUTO_OMX),
              1);
    placement where;
    fill_tally tally;
    ASSERT_GE(fill_level(engine, LEVEL_AUTO_OMX, true, "sack()", where.sink(), &tally), 0);
    EXPECT_EQ(tally.unplaced, c.unplaced) << c.free;
    EXPECT_EQ(where.container_counts, c.containers) << c.free;
  }
}

// A whole pass: 5-digit, 3-digit, ADC and mixed ADC, each grouped, packed
// and filled. Every piece is placed at most once, and pieces in = pieces
// placed + pieces left (never grouped, or left in their groups).
struct pass_case {
  const char* name;
  const grouping_policy* policy;
  mail_class class_code;
  bool sack;
};
void PrintTo(const pass_case& c, std::ostream* os) { *os << c.name; }

const pass_case kPassCases[] = {
    {"PresortStandardTrays", &kPresortPolicy, kClassStandard, false},
    {"PresortFirstClassTrays", &kPresortPolicy, kClassFirstClass, false},
    {"PaveStandardSacks", &kPavePolicy, kClassStandard, true},
    {"PaveFirstClassSacks", &kPavePolicy, kClassFirstClass, true},
};

class FullPass : public Filling, public testing::WithParamInterface<pass_case> {};

TEST_P(FullPass, EveryPieceIsPlacedOnceOrLeft) {
  const pass_case& c = GetParam();
  // 600 pieces over prefixes 100 to 139 and 999 (no ADC), denser at low ZIPs.
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int i = 0; i < 600; ++i) {
    const uint32_t r = next();
    char zip[6];
    const int prefix = r % 50 == 0 ? 999 : 100 + int(r % 40) * int(r % 40) / 40;
    std::snprintf(zip, sizeof zip, "%03d%02d", prefix, int(next() % 4));
    pieces_.add(zip);
  }
  grouping_engine engine(*c.policy, lists_.keys(), settings(c.class_code, 10, 30, 45));
  placement where;
  struct step {
    group_level group;
    pack_level pack;
  };
  const step steps[] = {
      {{"Group_5DG()", "add_group", piece_key_kind::five_digit, split_rule::whole_run, LEVEL_AUTO_5DG, LEVEL_AUTO_5DG,
        true},
       {"Pack_5DG()", "add_pack", pack_key_kind::five_digit, pack_rule::runs, LEVEL_AUTO_5DG}},
      {{"Group_3DG()", "add_group", piece_key_kind::three_digit, split_rule::whole_run, LEVEL_AUTO_3DG,
        LEVEL_AUTO_3DG, true},
       {"Pack_3DG()", "add_pack", pack_key_kind::three_digit, pack_rule::runs_or_entry_scf, LEVEL_AUTO_3DG}},
      {{"Group_ADC()", "add_group", piece_key_kind::adc, split_rule::by_prefix, LEVEL_AUTO_ADC, LEVEL_AUTO_ADC, true},
       {"Pack_ADC()", "add_pack", pack_key_kind::adc, pack_rule::runs, LEVEL_AUTO_ADC}},
      {{"Group_MADC()", "add_group", piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_AUTO_MADC, LEVEL_AUTO_MADC,
        true},
       {"Pack_MADC()", "add_pack", pack_key_kind::adc, pack_rule::one_pack, LEVEL_AUTO_MADC}},
  };
  int64_t placed = 0;
  for (const step& s : steps) {
    group_tally groups;
    ASSERT_GE(build_groups(engine, pieces_.tree(), s.group, &groups), 0) << s.group.builder;
    ASSERT_EQ(groups.grouped + groups.left, groups.keyed) << s.group.builder;
    ASSERT_GE(build_packs(engine, s.pack), 0) << s.pack.builder;
    fill_tally fill;
    ASSERT_GE(fill_level(engine, s.pack.level, c.sack, "test_tray()", where.sink(), &fill), 0);
    ASSERT_EQ(fill.placed + fill.unplaced, fill.pieces) << s.pack.builder;
    placed += fill.placed;
  }
  EXPECT_EQ(engine.pieces_placed, placed);
  EXPECT_EQ(int64_t(where.offsets.size()), placed);
  EXPECT_EQ(std::set<int64_t>(where.offsets.begin(), where.offsets.end()).size(), where.offsets.size());

  int64_t left_in_groups = 0;
  for (size_t i = 0; i < engine.groups().size(); ++i) {
    left_in_groups += engine.groups().at({i / kPoolBlockRecords, i % kPoolBlockRecords})->remaining;
  }
  EXPECT_EQ(placed + left_in_groups + pieces_.ungrouped(), int64_t(pieces_.pieces().size()));
  // The mixed level groups every piece that has a destination.
  int64_t without_destination = 0;
  for (const PIECE& p : pieces_.pieces()) without_destination += std::strncmp(p.zip5, "999", 3) == 0;
  EXPECT_EQ(pieces_.ungrouped(), without_destination);
  EXPECT_GT(without_destination, 0);
  for (int32_t count : where.container_counts) EXPECT_LE(count, 45);
}

INSTANTIATE_TEST_SUITE_P(Passes, FullPass, testing::ValuesIn(kPassCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

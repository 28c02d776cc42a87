// Grouping and packing: runs of one key cut into groups, short runs left
// for the next level, groups packed by destination, the collections, and
// the two policies.
#include "presort/core/grouping_engine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/log.h"
#include "platform/fault.h"
#include "presort/core/grouping_test_lists.h"
#include "tests/support/test_support.h"

namespace {

using grouping_testing::group_zips;
using grouping_testing::piece_set;
using grouping_testing::test_lists;

// Fixture: the logged test with the test lists and a piece set.
class Grouping : public grouping_testing::logged_test {
 protected:
  // The base SetUp runs first, then three ZIP5s are given the one scheme 90001. A ZIP5 outside
  // this list, such as 20001, gets the negated ZIP5 as its scheme key and so groups as a plain
  // 5-digit destination.
  void SetUp() override {
    logged_test::SetUp();
    lists_.schemes = {{10001, 90001}, {10002, 90001}, {10003, 90001}};
  }

  // The entry ZIP 10005 makes 100 the origin prefix, which is why the tests use 100xx pieces for
  // the origin and 200xx pieces for everywhere else. Tests that only group pass a container
  // minimum of 0.
  static engine_settings settings(int32_t package, int32_t minimum, mail_class c = kClassStandard,
                                  mail_shape s = kShapeLetter) {
    engine_settings e;
    e.package_size = package;
    e.container_minimum = minimum;
    e.container_maximum = 500;
    e.class_code = c;
    e.shape = s;
    std::snprintf(e.entry_zip, sizeof e.entry_zip, "10005");
    return e;
  }

  test_lists lists_;
  // An engine borrows these pieces. The engines are locals of the test bodies, so they are gone
  // before the fixture releases the set.
  piece_set pieces_;
};

// The short-run exception for the entry SCF is not set here and keeps its default of false; a test
// that wants it sets the field afterwards.
group_level level_of(piece_key_kind key, split_rule split, LEVEL plain, LEVEL scheme, bool automation = true) {
  return {"Group_TEST()", "add_test_group", key, split, plain, scheme, automation};
}

// A positive key puts the group at the scheme level, a negative one at the plain level. Cutting by
// ZIP5 gives a scheme run several groups under one number.
const group_level kFiveDigitScheme =
    level_of(piece_key_kind::five_digit_scheme_letters, split_rule::by_zip5, LEVEL_AUTO_5DG, LEVEL_AUTO_5DGS);
const group_level kThreeDigit =
    level_of(piece_key_kind::three_digit, split_rule::whole_run, LEVEL_AUTO_3DG, LEVEL_AUTO_3DG);
// An ADC run spans several 3-digit prefixes, so it is cut per prefix to keep one 3-digit ZIP for
// each group.
const group_level kAdc = level_of(piece_key_kind::adc, split_rule::by_prefix, LEVEL_AUTO_ADC, LEVEL_AUTO_ADC);
const group_level kMixedAdc =
    level_of(piece_key_kind::mixed_adc, split_rule::mixed, LEVEL_AUTO_MADC, LEVEL_AUTO_MADC);

// Groups cut from one run share the number and differ in the sequence, which starts again at 1 for
// the next run. The ZIPs are in the order of the piece chain, not of the input.
struct expected_group {
  int32_t number;
  int32_t sequence;
  LEVEL level;
  uint8_t scheme;
  std::vector<std::string> zips;
};

// The package value becomes the bundle minimum, and left is the count of pieces that must stay
// ungrouped for a coarser level. The input ZIPs may be out of order, since the engine sorts them.
struct grouping_case {
  const char* name;
  std::vector<const char*> zips;
  group_level level;
  int32_t package;
  std::vector<expected_group> groups;
  int64_t left;
};
// googletest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const grouping_case& c, std::ostream* os) { *os << c.name; }

// In the first case all three pieces have key 90001, so the run is 3 long and meets the package of
// 3; it is then cut into three one-piece groups, sequences 1 to 3. The minimum thus applies to the
// whole run, not to each group. In the mixed case 3 pieces are grouped despite a package of 10,
// because the mixed split ignores run length.
const grouping_case kGroupingCases[] = {
    {"SchemeRunOfPackageSizeOverThreeZips",
     {"10003", "10001", "10002"},
     kFiveDigitScheme,
     3,
     {{1, 1, LEVEL_AUTO_5DGS, 1, {"10001"}}, {1, 2, LEVEL_AUTO_5DGS, 1, {"10002"}}, {1, 3, LEVEL_AUTO_5DGS, 1, {"10003"}}},
     0},
    {"RunOneShortOfThePackageIsLeft", {"10001", "10002"}, kFiveDigitScheme, 3, {}, 2},
    {"NegativeSchemeKeyGroupsAsPlainFiveDigit",
     {"20001", "20001", "20001"},
     kFiveDigitScheme,
     3,
     {{1, 1, LEVEL_AUTO_5DG, 0, {"20001", "20001", "20001"}}},
     0},
    {"EachLongRunTakesTheNextNumber",
     {"10001", "10001", "20001", "20001", "30001"},
     kThreeDigit,
     2,
     {{1, 1, LEVEL_AUTO_3DG, 0, {"10001", "10001"}}, {2, 1, LEVEL_AUTO_3DG, 0, {"20001", "20001"}}},
     1},
    {"ThreeDigitRunIsOneGroup",
     {"10099", "10001", "10050"},
     kThreeDigit,
     3,
     {{1, 1, LEVEL_AUTO_3DG, 0, {"10001", "10050", "10099"}}},
     0},
    {"AdcRunSplitsPerPrefix",
     {"10001", "10102", "10101"},
     kAdc,
     3,
     {{1, 1, LEVEL_AUTO_ADC, 1, {"10001"}}, {1, 2, LEVEL_AUTO_ADC, 1, {"10101", "10102"}}},
     0},
    {"NoAdcDestinationIsLeft", {"99901", "99902", "99903"}, kAdc, 1, {}, 3},
    {"MixedGroupsEveryPieceUnderOneNumber",
     {"10001", "20001", "20002"},
     kMixedAdc,
     10,
     {{1, 1, LEVEL_AUTO_MADC, 1, {"10001"}}, {1, 2, LEVEL_AUTO_MADC, 1, {"20001", "20002"}}},
     0},
};

class GroupingRuns : public Grouping, public testing::WithParamInterface<grouping_case> {};

TEST_P(GroupingRuns, CutsRunsIntoGroups) {
  const grouping_case& c = GetParam();
  pieces_.add(c.zips);
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(c.package, 0));
  group_tally tally;
  // This must be an ASSERT: the loop below indexes the groups by expected position, so a wrong
  // count has to stop the test first.
  ASSERT_EQ(build_groups(engine, pieces_.tree(), c.level, &tally), int(c.groups.size()));
  // Pieces with a negative ADC key count as keyed too. For the three 999xx pieces keyed is 3,
  // grouped 0 and left 3.
  EXPECT_EQ(tally.keyed, int64_t(c.zips.size()));
  EXPECT_EQ(tally.left, c.left);
  EXPECT_EQ(tally.grouped + tally.left, tally.keyed);
  // Counts the leftover pieces from the piece set itself, so the tally is checked against a second
  // source.
  EXPECT_EQ(pieces_.ungrouped(), c.left);
  ASSERT_EQ(engine.groups().size(), c.groups.size());
  for (size_t i = 0; i < c.groups.size(); ++i) {
    // Groups are compared in the order they were made, which follows the key order: the 100xx run
    // comes before the 200xx run.
    const SORT_GROUP& g = *engine.groups().at({0, i});
    const expected_group& e = c.groups[i];
    EXPECT_EQ(g.group_number, e.number) << i;
    EXPECT_EQ(g.sequence, e.sequence) << i;
    EXPECT_EQ(g.level, e.level) << i;
    EXPECT_EQ(g.scheme, e.scheme) << i;
    EXPECT_EQ(group_zips(g), e.zips) << i;
    EXPECT_EQ(g.total, int32_t(e.zips.size()));
    EXPECT_EQ(g.remaining, g.total);
    // A new group is untouched: all its pieces remain and the cursor stands on the first one.
    EXPECT_EQ(g.current, g.first);
    // The recorded prefix comes from the first piece, so a group that starts with 10101 has 101.
    EXPECT_EQ(g.zip3, std::atoi(e.zips[0].c_str()) / 100);
    // The walk stops at the group's last piece rather than at a null link, because the group is
    // bounded by its first and last pointers. Each piece must carry the group number as its mark.
    for (const PIECE* p = g.first;; p = p->next) {
      EXPECT_EQ(p->mark, e.number);
      if (p == g.last) break;
    }
  }
}

// The generator's result becomes part of the test name, so case names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, GroupingRuns, testing::ValuesIn(kGroupingCases),
                         [](const auto& i) { return std::string(i.param.name); });

// With a package of 3, the two 10001 pieces form a run of 2 and 10007, which has no scheme, a run
// of 1, so both are left. At the 3-digit level they share prefix 100 and make a run of 3.
TEST_F(Grouping, ShortRunReappearsAtTheNextLevel) {
  pieces_.add({"10001", "10001", "10007", "20001", "20001", "20001"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(3, 0));
  ASSERT_EQ(build_groups(engine, pieces_.tree(), kFiveDigitScheme, nullptr), 1);  // 20001 only
  group_tally tally;
  ASSERT_EQ(build_groups(engine, pieces_.tree(), kThreeDigit, &tally), 1);
  EXPECT_EQ(tally.keyed, 3);  // the grouped 20001s are not keyed again
  const SORT_GROUP& g = *engine.groups().at({0, 1});
  // The run counter carries on across levels, so the second level starts at number 2 and group
  // numbers stay unique within an engine.
  EXPECT_EQ(g.group_number, 2);
  EXPECT_EQ(g.level, LEVEL_AUTO_3DG);
  EXPECT_EQ(group_zips(g), (std::vector<std::string>{"10001", "10001", "10007"}));
  EXPECT_EQ(pieces_.ungrouped(), 0);
}

// The key function turns away 10101, whose prefix 101 is not the entry prefix 100. Such a piece is
// not keyed at all, so it does not count as left either.
TEST_F(Grouping, OriginThreeDigitKeysOnlyTheEntryPrefix) {
  pieces_.add({"10001", "10099", "10101"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 0));
  group_tally tally;
  const group_level origin =
      level_of(piece_key_kind::origin_three_digit, split_rule::whole_run, LEVEL_AUTO_3DG, LEVEL_AUTO_3DG);
  ASSERT_EQ(build_groups(engine, pieces_.tree(), origin, &tally), 1);
  EXPECT_EQ(tally.keyed, 2);
  // This key is the bare prefix, 10005 / 100 = 100, unlike the plain 3-digit key, which would be
  // 10000.
  EXPECT_EQ(pieces_.pieces()[0].key, 100);
  EXPECT_EQ(pieces_.pieces()[2].mark, 0);
}

TEST_F(Grouping, ShortRunToTheEntryScfIsGroupedWhereTheBuilderSaysSo) {
  pieces_.add({"10001", "20001"});
  group_level scheme = level_of(piece_key_kind::three_digit_scheme, split_rule::by_prefix, LEVEL_AUTO_3DG,
                                LEVEL_AUTO_3DGS);
  scheme.short_run_to_entry_scf = true;
  destination_keys keys = lists_.keys();
  // The engine's own 3-digit key stands in for the scheme lookup. Its value is positive, 10000 for
  // the first piece, so the group is recorded at the scheme level.
  keys.piece[size_t(piece_key_kind::three_digit_scheme)] = key_three_digit;
  grouping_engine with_scheme(kPavePolicy, keys, settings(5, 0, kClassPeriodicals));
  // Both runs hold one piece against a package of 5. Only prefix 100 belongs to the entry SCF, so
  // 10001 is grouped and 20001 is left.
  ASSERT_EQ(build_groups(with_scheme, pieces_.tree(), scheme, nullptr), 1);
  EXPECT_EQ(group_zips(*with_scheme.groups().at({0, 0})), std::vector<std::string>{"10001"});
  EXPECT_EQ(with_scheme.groups().at({0, 0})->level, LEVEL_AUTO_3DGS);
}

// With no callbacks set, the 3-digit and 5-digit kinds would still work from the engine's own
// keys. The ADC kind has no such fallback, so the level must fail instead of making no groups
// quietly.
TEST_F(Grouping, LevelWithoutAKeyFails) {
  pieces_.add("10001");
  grouping_engine engine(kPresortPolicy, destination_keys{}, settings(1, 0));
  EXPECT_EQ(build_groups(engine, pieces_.tree(), kAdc, nullptr), kGroupingNoKey);
  EXPECT_NE(log().find("ERROR: no key for this level"), std::string::npos);
}

// A tree limb refused while keying fails the level without a group made
// and without a piece marked.
TEST_F(Grouping, MemoryFailureWhileKeyingFailsTheLevel) {
  // The pieces are added before the fault is armed, so the refused allocation falls inside the
  // grouping.
  for (int i = 0; i < 40; ++i) pieces_.add("10001");
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 0));
  {
    platform::scoped_fault fault(platform::sys_op::alloc, 5);
    EXPECT_EQ(build_groups(engine, pieces_.tree(), kThreeDigit, nullptr), kGroupingNoMemory);
  }
  EXPECT_EQ(engine.groups().size(), 0u);
  EXPECT_EQ(pieces_.ungrouped(), 40);
  EXPECT_NE(log().find("Group_TEST()"), std::string::npos);
  // The same level now succeeds over the same tree, which shows that the failed attempt left no
  // marks that would keep pieces out.
  ASSERT_EQ(build_groups(engine, pieces_.tree(), kThreeDigit, nullptr), 1);
  EXPECT_EQ(engine.groups().at({0, 0})->total, 40);
}

// Packing: groups of one pack key whose sum reaches the container minimum.
class Packing : public Grouping {
 protected:
  // Five-digit groups (key ZIP5, package 1) of the pieces.
  void group_five_digit(grouping_engine& engine) {
    // Needs an engine with a package size of 1, so that even a single piece makes a group. A
    // failed ASSERT ends only this helper, and the calling test goes on to its own checks.
    const group_level five =
        level_of(piece_key_kind::five_digit, split_rule::whole_run, LEVEL_AUTO_5DG, LEVEL_AUTO_5DG);
    ASSERT_GE(build_groups(engine, pieces_.tree(), five, nullptr), 0);
  }
  static pack_level pack_of(pack_key_kind key, pack_rule rule, LEVEL level) {
    return {"Pack_TEST()", "add_test_pack", key, rule, level};
  }
};

// The container minimum is 3. Prefix 100 holds two groups with 2 + 3 = 5 pieces and is packed;
// prefix 200 with 2 pieces and prefix 201 with 1 fall short.
TEST_F(Packing, RunsReachingTheMinimumBecomePacks) {
  pieces_.add({"10001", "10001", "10002", "10002", "10002", "20001", "20001", "20101"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 3));
  group_five_digit(engine);
  ASSERT_EQ(build_packs(engine, pack_of(pack_key_kind::three_digit, pack_rule::runs, LEVEL_AUTO_5DG)), 1);
  const PACK& p = *engine.packs().at({0, 0});
  EXPECT_EQ(p.pack_number, 1);
  EXPECT_EQ(p.piece_sum, 5);
  EXPECT_EQ(p.group_count, 2);
  EXPECT_EQ(p.level, LEVEL_AUTO_5DG);
  EXPECT_EQ(p.scf, 1);  // prefix 100 is the entry SCF
  EXPECT_EQ(group_zips(*p.first)[0], "10001");
  EXPECT_EQ(group_zips(*p.last)[0], "10002");
  ASSERT_EQ(engine.pack_groups(p).size(), 2u);
  for (const SORT_GROUP* g : engine.pack_groups(p)) EXPECT_EQ(g->pack_number, 1);

  // Once the pack is placed, the short runs are what the next level's
  // packing collects: prefixes 200 and 201 share an ADC.
  for (SORT_GROUP* g : engine.pack_groups(p)) g->remaining = 0;
  std::vector<SORT_GROUP*> unpacked;
  // Collection goes by the pieces remaining, so zeroing the packed groups above is what keeps them
  // out. The groups of 20001 and 20101 are left.
  ASSERT_EQ(CollectUnpackedGroups(engine, LEVEL_AUTO_3DG, &unpacked), 2);
  // By ADC the two short groups add up to 2 + 1 = 3, which just meets the minimum.
  ASSERT_EQ(build_packs(engine, pack_of(pack_key_kind::adc, pack_rule::runs, LEVEL_AUTO_ADC)), 1);
  const PACK& adc = *engine.packs().at({0, 1});
  EXPECT_EQ(adc.pack_number, 2);
  EXPECT_EQ(adc.piece_sum, 3);
  EXPECT_EQ(adc.scf, 0);
  for (const SORT_GROUP* g : engine.pack_groups(adc)) EXPECT_EQ(g->pack_number, 2);
}

// One piece is far below the minimum of 150, so only the entry SCF exception can pack 10001. The
// 20001 group gets no pack.
TEST_F(Packing, ShortThreeDigitRunToTheEntryScfIsPacked) {
  pieces_.add({"10001", "20001"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 150));
  group_five_digit(engine);
  ASSERT_EQ(build_packs(engine, pack_of(pack_key_kind::three_digit, pack_rule::runs_or_entry_scf, LEVEL_AUTO_3DG)), 1);
  EXPECT_EQ(engine.packs().at({0, 0})->piece_sum, 1);
  EXPECT_EQ(engine.packs().at({0, 0})->scf, 1);
  // The plain runs rule lacks that exception, so the same groups now make no pack.
  EXPECT_EQ(build_packs(engine, pack_of(pack_key_kind::three_digit, pack_rule::runs, LEVEL_AUTO_3DG)), 0);
}

// The ADC key plays no part in the cut here: 99901 has no ADC destination and the sum of 3 is
// below 150, yet all three groups go into the pack.
TEST_F(Packing, MixedLevelTakesEveryGroupInOnePack) {
  pieces_.add({"10001", "20001", "99901"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 150));
  group_five_digit(engine);
  ASSERT_EQ(build_packs(engine, pack_of(pack_key_kind::adc, pack_rule::one_pack, LEVEL_AUTO_MADC)), 1);
  EXPECT_EQ(engine.packs().at({0, 0})->group_count, 3);
  EXPECT_EQ(engine.packs().at({0, 0})->piece_sum, 3);
}

// With COUNTY set, in-county groups of one destination follow the
// out-of-county groups of the same group number.
TEST_F(Packing, InCountyGroupsFollowOutOfCounty) {
  std::snprintf(nuv_config.COUNTY, sizeof nuv_config.COUNTY, "NY 61");
  // This reference is used again after the next add, so the piece set must not move its pieces as
  // it grows.
  PIECE& in = pieces_.add("10001", 1);
  PIECE& out = pieces_.add("10001", 0);
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 1));
  // Both groups get number 7, sequence 1 and the same ZIP, so every earlier sort field ties and
  // only the in-county flag can decide. The in-county group is added first, so pool order alone
  // would give the opposite result.
  ASSERT_NE(engine.add_group("add_test_group", &in, &in, 7, 1, 1, LEVEL_AUTO_5DG, 0), nullptr);
  ASSERT_NE(engine.add_group("add_test_group", &out, &out, 7, 1, 1, LEVEL_AUTO_5DG, 0), nullptr);
  ASSERT_EQ(build_packs(engine, pack_of(pack_key_kind::three_digit, pack_rule::runs, LEVEL_AUTO_5DG)), 1);
  const std::vector<SORT_GROUP*>& order = engine.pack_groups(*engine.packs().at({0, 0}));
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->first, &out);
  EXPECT_EQ(order[1]->first, &in);
}

// The groups are built before the fault is armed, so the failure can come only from the packing
// and must be logged under its builder, not under the group builder.
TEST_F(Packing, MemoryFailureIsLoggedUnderThePackBuilder) {
  pieces_.add({"10001", "10001"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 1));
  group_five_digit(engine);
  {
    platform::scoped_fault fault(platform::sys_op::alloc, 1, ENOMEM, 1000);
    // Every limb refused: the packing fails before any pack is made.
    EXPECT_EQ(build_packs(engine, pack_of(pack_key_kind::three_digit, pack_rule::runs, LEVEL_AUTO_5DG)),
              kGroupingNoMemory);
  }
  EXPECT_EQ(engine.packs().size(), 0u);
  EXPECT_NE(log().find("Pack_TEST()"), std::string::npos);
}

// The collections.
class Collecting : public Grouping {
 protected:
  // One group of one piece per level given, in that order.
  void add_groups(grouping_engine& engine, const std::vector<std::pair<LEVEL, const char*>>& groups) {
    // Calling add_group directly gives a group any level without a matching key or run. Each takes
    // a fresh run number, so no two of them belong to one run.
    for (const auto& [level, zip] : groups) {
      PIECE& p = pieces_.add(zip);
      ASSERT_NE(engine.add_group("add_test_group", &p, &p, engine.next_run_number(), 1, 1, level, 0), nullptr);
    }
  }
  static std::vector<int> levels(const std::vector<SORT_GROUP*>& groups) {
    std::vector<int> out;
    for (const SORT_GROUP* g : groups) out.push_back(g->level);
    return out;
  }
};

// Asking for the plain automation level also returns the scheme group, and first, because it was
// added first. The non-automation 5-digit group is a different level and stays out.
TEST_F(Collecting, GroupLevelTakesItsSchemeLevelInPoolOrder) {
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 0));
  add_groups(engine, {{LEVEL_AUTO_5DGS, "10001"}, {LEVEL_AUTO_3DG, "10002"}, {LEVEL_AUTO_5DG, "10003"},
                      {LEVEL_PRS_5DG, "10004"}});
  std::vector<SORT_GROUP*> out;
  ASSERT_EQ(CollectGroupLevel(engine, LEVEL_AUTO_5DG, &out), 2);
  EXPECT_EQ(levels(out), (std::vector<int>{LEVEL_AUTO_5DGS, LEVEL_AUTO_5DG}));
  // A level without groups gives 0, which is not an error.
  EXPECT_EQ(CollectGroupLevel(engine, LEVEL_AUTO_ADC, &out), 0);
}

// The pack is built from 3 + 2 = 5 pieces. After the first group drops to 1 remaining, the total
// becomes 1 + 2 = 3, while the piece sum keeps the 5 from packing time.
TEST_F(Collecting, ContainerLevelRecomputesTotalsFromRemaining) {
  pieces_.add({"10001", "10001", "10001", "10002", "10002"});
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 1));
  const group_level five = level_of(piece_key_kind::five_digit, split_rule::whole_run, LEVEL_AUTO_5DG, LEVEL_AUTO_5DG);
  ASSERT_EQ(build_groups(engine, pieces_.tree(), five, nullptr), 2);
  ASSERT_EQ(build_packs(engine, {"Pack_TEST()", "add_test_pack", pack_key_kind::three_digit, pack_rule::runs,
                                 LEVEL_AUTO_5DG}),
            1);
  engine.groups().at({0, 0})->remaining = 1;
  std::vector<PACK*> packs;
  // Starting at -1 shows that the call really writes the sum.
  int64_t pieces = -1;
  ASSERT_EQ(CollectContainerLevel(engine, LEVEL_AUTO_5DG, &packs, &pieces), 1);
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(packs[0]->total, 3);
  EXPECT_EQ(packs[0]->piece_sum, 5);
}

// Of the three groups only the carrier-route one is taken: the 5-digit group is empty, and the
// 3-digit group lies above the limit even with the extra level the presort policy allows.
TEST_F(Collecting, UnpackedGroupsSkipEmptyGroups) {
  grouping_engine engine(kPresortPolicy, lists_.keys(), settings(1, 0));
  add_groups(engine, {{LEVEL_CRD, "10001"}, {LEVEL_AUTO_5DG, "10002"}, {LEVEL_AUTO_3DG, "10003"}});
  engine.groups().at({0, 1})->remaining = 0;
  std::vector<SORT_GROUP*> out;
  ASSERT_EQ(CollectUnpackedGroups(engine, LEVEL_AUTO_5DG, &out), 1);
  EXPECT_EQ(levels(out), std::vector<int>{LEVEL_CRD});
}

// Two groups share number 4 but have prefixes 100 and 200. Before the collection neither is
// flagged, so the answer is 0; afterwards one is and one is not, so it is 1. Level 9 filters under
// both policies, so the choice of PAVE does not matter here.
TEST_F(Collecting, GroupMixedCollected) {
  grouping_engine engine(kPavePolicy, lists_.keys(), settings(1, 0));
  PIECE& a = pieces_.add("10001");
  PIECE& b = pieces_.add("20001");
  SORT_GROUP* g1 = engine.add_group("add_group", &a, &a, 4, 1, 1, LEVEL_AUTO_ADC, 1);
  SORT_GROUP* g2 = engine.add_group("add_group", &b, &b, 4, 2, 1, LEVEL_AUTO_ADC, 1);
  ASSERT_TRUE(g1 != nullptr && g2 != nullptr);
  EXPECT_EQ(group_mixed_collected(engine, 4), 0);
  std::vector<SORT_GROUP*> out;
  ASSERT_EQ(CollectUnpackedGroups(engine, LEVEL_AUTO_OMX, &out), 1);  // only prefix 100 is served
  EXPECT_EQ(out[0], g1);
  EXPECT_EQ(g1->collected, 1);
  EXPECT_EQ(group_mixed_collected(engine, 4), 1);
}

// The presort and PAVE policies differ in exactly four points; each row
// observes one of them on its own small set of groups or pieces.
struct policy_point {
  const char* name;
  bool (*observe)(test_lists& lists, const grouping_policy& policy);
  bool presort;
  bool pave;
};
void PrintTo(const policy_point& c, std::ostream* os) { *os << c.name; }

// A package size of 1 lets a single piece form a group, so the result of each observation depends
// on the policy and not on run length.
engine_settings policy_settings(mail_class c = kClassStandard, mail_shape s = kShapeLetter) {
  engine_settings e;
  e.package_size = 1;
  e.container_maximum = 500;
  e.class_code = c;
  e.shape = s;
  return e;
}

// True when the packing of `collect` takes one group of `level` (of a
// 3-digit prefix the origin does not serve).
bool collects(test_lists& lists, const grouping_policy& policy, LEVEL level, LEVEL collect) {
  // Each call has its own pieces and engine, so the second policy does not meet marks or flags set
  // under the first. The pieces are declared before the engine that borrows them and so outlive
  // it.
  piece_set pieces;
  grouping_engine engine(policy, lists.keys(), policy_settings());
  PIECE& p = pieces.add("20001");
  if (engine.add_group("add_test_group", &p, &p, 1, 1, 1, level, 1) == nullptr) return false;
  std::vector<SORT_GROUP*> out;
  return CollectUnpackedGroups(engine, collect, &out) == 1;
}

// A level-6 group with pieces is collected by the packing of level 5.
bool collects_level_above(test_lists& lists, const grouping_policy& policy) {
  // The presort limit is 5 + 1 = 6 and takes the group; the PAVE limit is 5 and does not.
  return collects(lists, policy, LEVEL_AUTO_3DGS, LEVEL_AUTO_3DG);
}

// Level 18 takes a group of another level that the origin does not serve.
bool level_18_unfiltered(test_lists& lists, const grouping_policy& policy) {
  // Prefix 200 is not on the origin's line, so the presort filter turns the group away, while PAVE
  // takes it.
  return collects(lists, policy, LEVEL_PRS_ADC, LEVEL_PRS_OMX);
}

// First-Class flats of one 5-digit scheme over two ZIP5s make groups of
// their own numbers (ZIP5 runs), and their packs are keyed by ZIP5.
bool first_class_flats_by_zip5(test_lists& lists, const grouping_policy& policy) {
  piece_set pieces;
  pieces.add({"10001", "10002"});
  grouping_engine engine(policy, lists.keys(), policy_settings(kClassFirstClass, kShapeFlat));
  const group_level five = level_of(piece_key_kind::five_digit_scheme_flats, split_rule::by_zip5, LEVEL_AUTO_5DG,
                                    LEVEL_AUTO_5DGS);
  // Both policies make two groups, so the count alone does not tell them apart. Under presort the
  // scheme run 90001 is cut into sequences 1 and 2 of number 1; under PAVE each ZIP5 is its own
  // run, so the second group has number 2 and the plain level.
  if (build_groups(engine, pieces.tree(), five, nullptr) != 2) return false;
  const SORT_GROUP& second = *engine.groups().at({0, 1});
  const bool by_zip5 = second.group_number == 2 && second.level == LEVEL_AUTO_5DG;
  // The pack builder still names the scheme key; the policy must replace it with the ZIP5 key to
  // match the groups.
  const pack_level pack = effective_pack_level(
      policy, engine.settings,
      {"Pack_TEST()", "add_test_pack", pack_key_kind::five_digit_scheme, pack_rule::runs, LEVEL_AUTO_5DG});
  return by_zip5 && pack.key == pack_key_kind::five_digit;
}

// Letters are left alone by the non-automation pass.
bool letters_automation_only(test_lists& lists, const grouping_policy& policy) {
  piece_set pieces;
  pieces.add("10001");
  grouping_engine engine(policy, lists.keys(), policy_settings());
  // The final false selects the non-automation pass. The presort policy groups the piece and
  // returns 1; PAVE returns 0 and leaves it unmarked.
  const group_level five =
      level_of(piece_key_kind::five_digit, split_rule::whole_run, LEVEL_PRS_5DG, LEVEL_PRS_5DG, false);
  return build_groups(engine, pieces.tree(), five, nullptr) == 0 && pieces.ungrouped() == 1;
}

// The last two columns are the expected answers for presort and PAVE. The second row asks whether
// level 18 is unfiltered, so its values are the reverse of the policy's filter flag.
const policy_point kPolicyPoints[] = {
    {"CollectsTheLevelAbove", collects_level_above, true, false},
    {"Level18Unfiltered", level_18_unfiltered, false, true},
    {"FirstClassFlatsByZip5", first_class_flats_by_zip5, false, true},
    {"LettersAutomationPassOnly", letters_automation_only, false, true},
};

class PolicyPoints : public Grouping, public testing::WithParamInterface<policy_point> {};

// Both policies are checked in one test, so a change that makes them behave alike fails on one
// side, and the streamed name tells which.
TEST_P(PolicyPoints, DifferAsTheyShould) {
  const policy_point& point = GetParam();
  EXPECT_EQ(point.observe(lists_, kPresortPolicy), point.presort) << "presort";
  EXPECT_EQ(point.observe(lists_, kPavePolicy), point.pave) << "PAVE";
}

INSTANTIATE_TEST_SUITE_P(Points, PolicyPoints, testing::ValuesIn(kPolicyPoints),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

// Carrier-route containers of Standard Mail and Periodicals: the tray and
// sack arithmetic on its own, and the letter trays of loaded lists with
// their q_rprt.txt lines, labels and sequences on the test database.
#include "pave/pave_routes.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/config.h"
#include "pave/pave_labels.h"
#include "pave/pave_pieces.h"
#include "pave/pave_test_support.h"
#include "presort/core/grouping_engine.h"

namespace {

using pave_testing::PaveDbTest;
using pave_testing::pave_root;
using pave_testing::stage_row;
using pave_testing::test_run;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (std::size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1) {
    fields.push_back(line.substr(begin, tab - begin));
  }
  fields.push_back(line.substr(begin));
  return fields;
}

struct PlanCase {
  mail_class cls;
  bool emm;
  int32_t remaining;
  std::vector<pave::route_tray> trays;
  int32_t adjusted;
};

TEST(PaveRouteTrays, DirectTraysOfOneRoute) {
  // Tray limit 100: 2-foot 100/85, 1-foot 50/42; EMM 100/85.
  const PlanCase cases[] = {
      {kClassStandard, false, 205, {{'2', 100}, {'2', 95}}, 5},  // 2 trays + 5: 10 kept back
      {kClassStandard, false, 160, {{'2', 100}, {'1', 50}}, 0},  // 1-foot tray keeps 10 back
      {kClassStandard, false, 42, {}, -1},                       // not above the 1-foot minimum
      {kClassStandard, true, 130, {{'E', 100}}, 0},              // EMM: no rest tray
      {kClassPeriodicals, false, 130, {{'2', 100}, {'1', 30}}, 0},  // 30 left: a 1-foot tray
      {kClassPeriodicals, false, 124, {{'2', 100}}, 0},             // 24 left: none
      {kClassPeriodicals, true, 130, {{'E', 100}, {'E', 30}}, 0},
      {kClassPeriodicalsNews, false, 60, {{'1', 50}}, -1},  // keeps 10 back
  };
  for (const PlanCase& c : cases) {
    pave_root root;
    nuv_config.EMM_TRAY = c.emm;
    auto run = test_run(root, c.cls, kShapeLetter);
    ASSERT_EQ(pave::letter_tray_limits(*run, 100), 0);
    const pave::route_tray_plan plan = pave::route_direct_trays(*run, c.remaining);
    ASSERT_EQ(plan.trays.size(), c.trays.size()) << c.cls << " " << c.remaining;
    for (std::size_t i = 0; i < c.trays.size(); ++i) {
      EXPECT_EQ(plan.trays[i].kind, c.trays[i].kind) << c.remaining;
      EXPECT_EQ(plan.trays[i].pieces, c.trays[i].pieces) << c.remaining;
    }
    EXPECT_EQ(plan.adjusted, c.adjusted) << c.remaining;
  }
}

TEST(PaveRouteSacks, SplitKeepsTheLastSackAtTheMinimum) {
  struct {
    int32_t max, min, count;
    int result;
    int32_t sacks, per_sack;
  } const cases[] = {
      {560, 120, 1130, 0, 3, 377},  // twice the maximum and a few: three even sacks
      {100, 60, 205, 0, 3, 69},
      {100, 90, 210, -1, 2, 105},  // the minimum holds only with sacks above the maximum
      {100, 10, 100, 0, 1, 100},
  };
  pave_root root;
  auto run = test_run(root, kClassStandard, kShapeFlat);
  for (const auto& c : cases) {
    run->limits.tray_max = c.max;
    run->limits.tray_min = c.min;
    int32_t sacks = 0;
    int32_t per_sack = 0;
    EXPECT_EQ(pave::sack_split(*run, c.count, &sacks, &per_sack), c.result) << c.count;
    EXPECT_EQ(sacks, c.sacks) << c.count;
    EXPECT_EQ(per_sack, c.per_sack) << c.count;
    EXPECT_GE(c.count - (sacks - 1) * per_sack, c.min) << c.count;
  }
}

TEST(PaveRouteTrays, LeftoverCheckLooksAheadInTheAreaOnce) {
  pave_root root;
  auto run = test_run(root, kClassStandard, kShapeLetter);
  ASSERT_EQ(pave::letter_tray_limits(*run, 100), 0);  // 1-foot 50/42, 2-foot 100/85
  std::vector<SORT_GROUP> g(5);
  const int32_t zip3[] = {122, 122, 122, 123, 123};
  const int32_t left[] = {5, 9, 100, 30, 0};
  std::vector<SORT_GROUP*> groups;
  for (std::size_t i = 0; i < g.size(); ++i) {
    g[i].zip3 = zip3[i];
    g[i].remaining = left[i];
    groups.push_back(&g[i]);
  }
  pave::leftover_cache cache;
  // After group 0: 9 is passed over, 100 fills a 2-foot tray: nothing left.
  EXPECT_EQ(pave::cr_leftover_check(*run, groups, 0, &cache), 0);
  g[2].remaining = 60;  // the answer of area 122 is remembered
  EXPECT_EQ(pave::cr_leftover_check(*run, groups, 1, &cache), 0);
  EXPECT_EQ(pave::cr_leftover_check(*run, groups, 3, &cache), 0);  // area 123: only the empty group follows
  pave::leftover_cache fresh;
  EXPECT_EQ(pave::cr_leftover_check(*run, groups, 0, &fresh), 1);  // 60: a 1-foot tray of 50 leaves 10
  g[2].remaining = 30;
  pave::leftover_cache light;
  EXPECT_EQ(pave::cr_leftover_check(*run, groups, 0, &light), 1);  // below the 1-foot minimum
}

// One route of a test list: ZIP5, route, pieces.
struct route_rows {
  const char* zip;
  const char* route;
  int count;
};

class PaveRouteLetters : public PaveDbTest {
 protected:
  void TearDown() override {
    if (run_) pave::fini(*run_);
    run_.reset();
    PaveDbTest::TearDown();
  }

  // Loads the routes with carrier sort, opens the run with tray limit
  // `limit` and, when `cut`, makes one LEVEL_CRD group per route by hand.
  void load(mail_class cls, int32_t limit, const std::vector<route_rows>& routes, bool cut = true) {
    nuv_config.CRIS_SORT = 1;
    nuv_config.WSP_10000THS = 1000;  // light letters
    std::vector<stage_row> rows;
    int apk = 1;
    for (const route_rows& r : routes) {
      for (int i = 0; i < r.count; ++i, ++apk) {
        char add_on[8];
        std::snprintf(add_on, sizeof add_on, "%04d", 1000 + i % 9000);
        rows.push_back({apk, "****", r.zip, add_on, "01", "1A0001000", r.route});
      }
    }
    insert(rows);
    run_ = test_run(*root_, cls, kShapeLetter);
    ASSERT_EQ(pave::imb_base_record(*run_), 0);
    ASSERT_EQ(pave::letter_tray_limits(*run_, limit), 0);
    ASSERT_EQ(pave::init(*run_, ""), apk - 1) << log();
    if (!cut) return;
    const std::vector<PIECE*> pieces = pave::link_pieces(*run_);
    groups_.resize(routes.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < routes.size(); ++i) {
      SORT_GROUP& g = groups_[i];
      g.group_number = int32_t(i + 1);
      g.sequence = 1;
      g.level = LEVEL_CRD;
      g.first = pieces[from];
      g.last = pieces[from + std::size_t(routes[i].count) - 1];
      g.total = g.remaining = routes[i].count;
      g.zip3 = std::atoi(routes[i].zip) / 100;
      from += std::size_t(routes[i].count);
      collected_.push_back(&g);
    }
  }

  // Runs the carrier-route trays of the level; the lines written.
  std::vector<std::string> trays(int expected = 0) {
    labels_ = std::make_unique<tag_label_writer>(pave::label_run_of(*run_));
    pave::container_target target{*run_, upd_, *labels_};
    EXPECT_EQ(pave::tray_std_ecr_letters(target, collected_), expected);
    std::fflush(run_->q_rprt);
    std::fflush(run_->labels);
    return lines_of(nuvtest::read_file(root_->file("tmp/q_rprt.txt")));
  }

  int64_t sequenced() {
    return std::stoll(value("SELECT COUNT(*) FROM stgi" + std::to_string(pave_testing::kTestList) + " WHERE f7<>''"));
  }
  std::size_t label_lines() { return lines_of(nuvtest::read_file(root_->file("tmp/labels.txt"))).size(); }

  std::unique_ptr<pave::pave_run> run_;
  std::vector<SORT_GROUP> groups_;
  std::vector<SORT_GROUP*> collected_;
  pave::upd_list_state upd_;
  std::unique_ptr<tag_label_writer> labels_;
};

TEST_F(PaveRouteLetters, RoutesOfThePackageSizeAreGroupedOnTheEngine) {
  load(kClassStandard, 100, {{"12208", "", 15}, {"12208", "C001", 9}, {"12208", "C002", 12}}, false);
  run_->limits.route_package_size = 10;
  grouping_engine engine(kPavePolicy, destination_keys{}, engine_settings{});
  ASSERT_EQ(pave::Group_NON_FCM_CR(engine, *run_), 1);
  ASSERT_EQ(CollectGroupLevel(engine, LEVEL_CRD, &collected_), 1);
  EXPECT_STREQ(collected_[0]->first->route, "C002");
  EXPECT_EQ(collected_[0]->total, 12);
  // 12 pieces: no direct tray, below the 1-foot minimum of 42: a 3-digit tray.
  EXPECT_EQ(trays(), std::vector<std::string>{"1\t1\tCR3\t122\t12208 C002\t\t12\t\t\t\t\t12\tS"});
  EXPECT_EQ(sequenced(), 12);
  int unmarked = 0;
  for (const PIECE* p : pave::link_pieces(*run_)) unmarked += p->mark == 0;
  EXPECT_EQ(unmarked, 24);  // the short route and the pieces without one stay for the next levels
}

TEST_F(PaveRouteLetters, StandardRouteOfTwoTraysAndFiveIsAdjusted) {
  load(kClassStandard, 100, {{"12208", "C001", 205}});
  const std::vector<std::string> lines = trays();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1\t2\tCRD\t12208\tC001\t100\t\t\t\t\t\t100\tS",
                       "2\t2\tCRD\t12208\tC001\t95\t\t\t\t\t\t195\tS",
                       // 10 left, light letters below the 1-foot minimum: the 3-digit tray
                       "3\t1\tCR3\t122\t12208 C001\t10\t\t\t\t\t\t205\tS",
                   }));
  EXPECT_NE(log().find("mail-piece adjust(5) tray_num(0) cnt(205) trays_needed(2)"), std::string::npos) << log();
  EXPECT_NE(log().find("tray_std_ecr_letters()"), std::string::npos);
  EXPECT_EQ(run_->tallies.columns[0], 205);
  EXPECT_EQ(run_->tallies.columns[kRateScfOffset + 0], 205);
  EXPECT_EQ(sequenced(), 205);
  EXPECT_EQ(label_lines(), 3u);
  EXPECT_EQ(run_->tallies.container, 3);
}

TEST_F(PaveRouteLetters, RoutesOf124And125FallInDifferentColumns) {
  // Tray limit 300: 2-foot 300/255, 1-foot 150/127; neither route gets a
  // direct tray, the ZIP's 249 pieces fill 5-digit route trays.
  load(kClassStandard, 300, {{"12208", "C001", 124}, {"12208", "C002", 125}});
  const std::vector<std::string> lines = trays();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1\t1\tCR5\t12208\tC001\t\t124\t\t\t\t\t124\tS",
                       "1\t1\tCR5\t12208\tC002\t26\t\t\t\t\t\t150\tS",
                       "2\t1\tCR5\t12208\tC002\t99\t\t\t\t\t\t249\tS",
                   }));
  for (const std::string& line : lines) EXPECT_EQ(fields_of(line).size(), 13u) << line;
  EXPECT_EQ(run_->tallies.columns[1], 124);
  EXPECT_EQ(run_->tallies.columns[0], 125);
  EXPECT_EQ(sequenced(), 249);
  EXPECT_EQ(label_lines(), 2u);
}

TEST_F(PaveRouteLetters, PeriodicalsRouteWith30LeftGetsAOneFootTray) {
  load(kClassPeriodicals, 100, {{"12208", "C001", 130}, {"12208", "C002", 124}});
  const std::vector<std::string> lines = trays();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1\t2\tCRD\t12208\tC001\tSCF\t100\t\t\t\t\t\t100",
                       "2\t1\tCRD\t12208\tC001\tSCF\t30\t\t\t\t\t\t130",
                       "3\t2\tCRD\t12208\tC002\tSCF\t\t100\t\t\t\t\t230",
                       // 24 left get no direct tray; nothing else in the area, so a 5-digit one
                       "4\t1\tCR5\t12208\tC002\tSCF\t\t24\t\t\t\t\t254",
                   }));
  for (const std::string& line : lines) EXPECT_EQ(fields_of(line).size(), 13u) << line;
  EXPECT_EQ(run_->tallies.columns[0] + run_->tallies.columns[1], 0);  // no statement
  EXPECT_EQ(sequenced(), 254);
}

TEST_F(PaveRouteLetters, HeavyLettersGetAFiveDigitTrayOnlyWithoutLeftoverAhead) {
  // Tray limit 100 (1-foot 50/42): ZIP 12203 has 30 route pieces, below
  // the 1-foot minimum; a later route of the area keeps 10 pieces over
  // after its 1-foot tray (60) or none (50).
  struct {
    int32_t weight;
    int later_route;
    const char* word;  // of the 12203 placement
  } const cases[] = {
      {2000, 60, "CR3"},  // heavy, leftover ahead: the 3-digit trays
      {2000, 50, "CR5"},  // heavy, nothing left ahead: a 5-digit tray
      {1875, 50, "CR3"},  // 3 ounces is not heavy: the 3-digit trays
  };
  for (const auto& c : cases) {
    if (run_) pave::fini(*run_);
    exec("DELETE FROM stgi" + std::to_string(pave_testing::kTestList));
    groups_.clear();
    collected_.clear();
    upd_ = pave::upd_list_state{};
    load(kClassStandard, 100, {{"12203", "C001", 30}, {"12208", "C001", c.later_route}});
    nuv_config.WSP_10000THS = c.weight;
    const std::vector<std::string> lines = trays();
    bool found = false;
    for (const std::string& line : lines) {
      const std::vector<std::string> f = fields_of(line);
      if (f[4].find("C001") != std::string::npos && (f[3] == "12203" || f[4] == "12203 C001")) {
        EXPECT_EQ(f[2], c.word) << c.weight << " " << c.later_route;
        found = true;
      }
    }
    EXPECT_TRUE(found) << c.weight << " " << c.later_route;
    EXPECT_EQ(sequenced(), 30 + c.later_route);
  }
}

TEST_F(PaveRouteLetters, RouteNoTrayCanTakeIsLoggedNotLoopedOn) {
  // Tray limit 10: 2-foot 10/8, 1-foot 5/4. 7 pieces exceed a 1-foot
  // tray and cannot be cut so that 10 stay together.
  load(kClassStandard, 10, {{"12208", "C001", 7}});
  EXPECT_TRUE(trays().empty());
  EXPECT_NE(log().find("YIPES what about 12208 C001 cnt(7) g(0/1)"), std::string::npos) << log();
  EXPECT_EQ(sequenced(), 0);
  EXPECT_EQ(label_lines(), 0u);
  EXPECT_EQ(run_->tallies.container, 0);
}

TEST_F(PaveRouteLetters, LineTotalsAddUpToTheRunningTotal) {
  load(kClassStandard, 100,
       {{"12203", "C001", 60}, {"12203", "C002", 12}, {"12208", "C001", 230}, {"12208", "R002", 40}});
  const std::vector<std::string> lines = trays();
  ASSERT_FALSE(lines.empty());
  int64_t sum = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = fields_of(line);
    ASSERT_EQ(f.size(), 13u) << line;
    sum += std::atoll(f[5].c_str()) + std::atoll(f[6].c_str());
  }
  EXPECT_EQ(sum, std::atoll(fields_of(lines.back())[11].c_str()));
  EXPECT_EQ(sum, 342);
  EXPECT_EQ(sequenced(), 342);
}

}  // namespace

// The placement decision, the fill check and the letter trays of one run of
// the First-Class containers.
#include "pave/pave_fcm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config.h"
#include "pave/pave_pieces.h"
#include "pave/pave_test_support.h"

namespace {

using pave::place_request;
using pave_testing::pave_root;
using pave_testing::report_lines;

// One space_place() call. bundle goes in through the status argument, and status is what the same
// variable must hold afterwards.
struct PlaceCase {
  const char* name;
  int32_t bundle;  // status on entry
  place_request request;
  int32_t pieces;
  int32_t status;
  const char* log;  // logged text, or ""
};

// The two reserve cases differ in sign: 300 pending pieces less a minimum of 125 allow 175, while
// 100 less 125 is below 0, so nothing is placed and the container is to be closed.
TEST(PaveSpacePlace, Decisions) {
  // first_class, P, G, R, S, B, C, T
  const PlaceCase cases[] = {
      {"fits", 0, {true, 100, 30, 30, 100, 10, 71, 0}, 30, 0, ""},
      {"short destination in an empty tray", 0, {true, 50, 50, 50, 100, 10, 71, 0}, 0, -1, ""},
      {"no room for a bundle", 0, {true, 80, 30, 30, 5, 10, 71, 40}, 0, 1, ""},
      {"split keeps a full bundle", 0, {true, 30, 30, 30, 25, 10, 0, 0}, 20, 0, ""},
      {"package below two bundles is not split", 0, {true, 15, 15, 15, 12, 10, 0, 0}, 0, 1, ""},
      {"package of 3 never shorted", 5, {true, 30, 3, 3, 2, 10, 0, 20}, 0, 1, "-- DO_NOT_SHORT_THIS --"},
      {"full container before the reserve", 0, {true, 300, 200, 200, 250, 10, 125, 130}, 0, 1, ""},
      {"reserve for the next sack", 0, {false, 300, 200, 200, 250, 10, 125, 0}, 175, 0, ""},
      {"reserve larger than the destination", 0, {false, 100, 100, 100, 50, 10, 125, 0}, 0, 1, ""},
      {"mixed without minimums", 0, {true, 40, 40, 40, 25, 0, 0, 0}, 25, 0, ""},
  };
  for (const PlaceCase& c : cases) {
    // Built anew for each case, so the log text is looked up in that case's own root.
    pave_root root;
    int32_t status = c.bundle;
    EXPECT_EQ(pave::space_place(&status, c.request), c.pieces) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    // An empty text means the log is not looked at, not that it must be empty.
    if (c.log[0] != '\0') {
      EXPECT_NE(root.log().find(c.log), std::string::npos) << c.name;
    }
  }
}

struct FillCase {
  int level;
  int32_t count;
  int scf;
  const char* log;  // "" when silent
};

// The limits are 71 to 100 pieces. A low count is silent with scf set or at a mixed level, but 101
// pieces are heavy even with scf set.
TEST(PaveFillCheck, LightAndHeavyContainers) {
  const FillCase cases[] = {
      {LEVEL_AUTO_3DG, 50, 1, ""},
      {LEVEL_AUTO_5DG, 50, 1, ""},
      {LEVEL_AUTO_3DG, 50, 0, "ERROR Light container=7 cnt=50 min=71 max=100 scf=0"},
      {LEVEL_AUTO_MADC, 5, 0, ""},
      {LEVEL_PRS_MAAD, 5, 0, ""},
      {LEVEL_PRS_3DG, 5, 0, "ERROR Light"},
      {LEVEL_AUTO_ADC, 101, 1, "ERROR Heavy container=7 cnt=101 min=71 max=100 scf=1"},
      {LEVEL_AUTO_ADC, 80, 0, ""},
  };
  for (const FillCase& c : cases) {
    pave_root root;
    pave::check_container_fill("Tray_FCM_FLTS()", c.level, c.count, 71, 100, c.scf, 7);
    const std::string log = root.log();
    // Here an empty text is a claim of its own: no ERROR may be logged.
    if (c.log[0] == '\0') {
      EXPECT_EQ(log.find("ERROR"), std::string::npos) << c.level << " " << c.count;
    } else {
      EXPECT_NE(log.find(c.log), std::string::npos) << c.level << " " << c.count;
    }
  }
}

// Holds the common path of the 3-digit tests: pieces are inserted, linked into a single
// LEVEL_AUTO_3DG group and trayed by tray_letters().
class PaveLetterRun : public pave_testing::PaveDbTest {
 protected:
  // Trays one 3-digit run of `pieces` letters; returns the q_rprt.txt lines.
  std::vector<std::vector<std::string>> tray_three_digit_run(int32_t pieces) {
    insert_coded(pieces);
    auto run = pave_testing::test_run(*root_, kClassFirstClass, kShapeLetter);
    EXPECT_EQ(pave::letter_tray_limits(*run, 300), 0);
    run->limits.package_size = 150;
    EXPECT_EQ(pave::init(*run, ""), pieces);
    const std::vector<PIECE*> linked = pave::link_pieces(*run);
    {
      // Lives in its own block so that it is destroyed before fini() is called on the run it
      // refers to.
      pave::level_run lr(*run);
      SORT_GROUP* g = lr.engine.add_group("add_group", linked.front(), linked.back(), 1, 1, pieces,
                                          LEVEL_AUTO_3DG, 0);
      EXPECT_NE(g, nullptr);
      EXPECT_EQ(pave::tray_letters(lr, {g}), 0);
      // Copied out because the run ends with this helper, while the tests check the counts later.
      tallies_ = run->tallies;
    }
    pave::fini(*run);
    return report_lines(nuvtest::read_file(root_->file("tmp/q_rprt.txt")));
  }
  pave::run_tallies tallies_;
};

// The pieces are loaded but neither linked nor put into a group, so the levels have nothing to
// collect and the tally stays 0.
TEST_F(PaveLetterRun, NoGroupsMakeNoTrays) {
  insert_coded(10);
  auto run = pave_testing::test_run(*root_, kClassFirstClass, kShapeLetter);
  ASSERT_EQ(pave::letter_tray_limits(*run, 300), 0);
  ASSERT_EQ(pave::init(*run, ""), 10);
  {
    pave::level_run lr(*run);
    EXPECT_EQ(pave::Tray_LTRS(lr), 0);
  }
  pave::fini(*run);
}

// 120 is below the limit of 150, so the count moves from the three-digit field (index 7) to the
// next one, and from tally column 3 to 4.
TEST_F(PaveLetterRun, SmallThreeDigitRunGoesAtTheAadcRate) {
  const auto lines = tray_three_digit_run(120);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 12u);
  EXPECT_EQ(lines[0][1], "1");  // 120 pieces fit a 1-foot tray of 150
  EXPECT_EQ(lines[0][2], "3DG");
  EXPECT_EQ(lines[0][3], "122");
  EXPECT_EQ(lines[0][7], "");
  EXPECT_EQ(lines[0][8], "120");
  EXPECT_EQ(lines[0][10], "120");
  EXPECT_EQ(lines[0][11], "S");
  EXPECT_EQ(tallies_.columns[4], 120);
  // SCF pieces are counted in the rate column and once more at the SCF offset.
  EXPECT_EQ(tallies_.columns[kRateScfOffset + 4], 120);
  EXPECT_EQ(tallies_.columns[3], 0);
  EXPECT_EQ(f7(120).substr(0, 7), "0000120");
}

// 150 is the lowest count that is not small, so this test holds the edge of the comparison.
TEST_F(PaveLetterRun, FullThreeDigitRunGoesAtTheThreeDigitRate) {
  const auto lines = tray_three_digit_run(150);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][7], "150");
  EXPECT_EQ(lines[0][8], "");
  EXPECT_EQ(tallies_.columns[3], 150);
  EXPECT_EQ(tallies_.columns[4], 0);
}

}  // namespace

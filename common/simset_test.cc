// The similar-name set, fed with query_rows text as the AMS-II layer gives
// it: each row a name, TAB, the id and CR LF.
#include "common/simset.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "common/thread_context.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace {

struct row {
  std::string name;
  int id;
};

std::string rows_text(const std::vector<row>& rows) {
  std::string text;
  for (const row& r : rows) text += r.name + "\t" + std::to_string(r.id) + "\r\n";
  return text;
}

// A fixture that starts and ends with an empty set and no Puerto Rico
// address.
class SimSet : public testing::Test {
 protected:
  void SetUp() override {
    simset_free();
    thread_common_context().puerto_rico = 0;
  }
  void TearDown() override {
    simset_free();
    thread_common_context().puerto_rico = 0;
  }

  int load(const std::vector<row>& rows, const char* name, int kind = SIMSET_STREET, int reset = 1) {
    text_ = rows_text(rows);
    return simset_load(reset, kind, text_.data(), name, static_cast<int>(rows.size()));
  }

  // The id list, which also empties the set.
  static std::string ids() {
    char out[1024];
    std::snprintf(out, sizeof out, "junk");
    const int n = simset_id_list(out, sizeof out);
    return std::string(out) + " (" + std::to_string(n) + ")";
  }

  std::string text_;
};

struct ScoreCase {
  const char* name;
  const char* row_name;
  int score;     // similarity(row name, MAPLE or PINE CREEK LANE), for the record
  bool sounds;   // fcmn_meta_match agrees
  int accepted;
};

// Against MAPLE (and PINE CREEK LANE for the scores of long names).
constexpr ScoreCase kScoreCases[] = {
    {"Exact", "MAPLE", 100, true, 1},
    {"Score75WithoutSound", "MAXLE", 80, false, 1},
    {"Score60WithSound", "MAPEL", 60, true, 1},
    {"Score60WithoutSound", "APPLE", 60, false, 0},
    {"Score66WithSound", "MAYPOLE", 66, true, 1},
    {"Score63WithoutSound", "NAPLES", 63, false, 0},
    {"Score42", "MAPLEWOOD", 42, false, 0},
};

class SimSetScore : public SimSet, public testing::WithParamInterface<ScoreCase> {};

TEST_P(SimSetScore, AcceptsBySimilarityAndSound) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(load({{c.row_name, 7}}, "MAPLE"), c.accepted);
  EXPECT_EQ(ids(), c.accepted ? "7 (1)" : " (0)");
}

INSTANTIATE_TEST_SUITE_P(Cases, SimSetScore, testing::ValuesIn(kScoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bounds of the middle band: 59 rejected, 74 needs the sound, 75 not.
TEST_F(SimSet, BoundsOfTheScoreBands) {
  struct bound {
    const char* row_name;
    const char* name;
    int accepted;
  };
  const bound bounds[] = {
      {"ABCDEFGHIJKLMXXXXXXXXX", "ABCDEFGHIJKLMNOPQRSTUV", 0},  // 59
      {"PINE CROOK LAMES", "PINE CREEK LANE", 0},               // 74, sounds differ
      {"PINA CRAEK LONEE", "PINE CREEK LANE", 1},               // 74, sounds agree
      {"OAKWARD HALLS DRS", "OAKWOOD HILLS DR", 1},             // 75, sounds differ
      {"MAIM", "MAIN", 1},                                      // 75, sounds differ
  };
  for (const bound& b : bounds) {
    SCOPED_TRACE(b.row_name);
    EXPECT_EQ(load({{b.row_name, 1}}, b.name), b.accepted);
  }
}

TEST_F(SimSet, ItemsListByScoreThenId) {
  // Scores: MAPLE 100; MABLE and MAXLE 80; MAPEL 60.
  EXPECT_EQ(load({{"MABLE", 7}, {"MAPLE", 12}, {"MAXLE", 3}, {"MAPEL", 1}}, "MAPLE"), 4);
  EXPECT_EQ(ids(), "12,3,7,1 (4)");
  EXPECT_EQ(ids(), " (0)");  // the list emptied the set
}

TEST_F(SimSet, SameIdAndScoreCountsTwiceAndStoresOnce) {
  EXPECT_EQ(load({{"MAPLE", 5}, {"MAPLE", 5}}, "MAPLE"), 2);
  EXPECT_EQ(ids(), "5 (1)");
}

TEST_F(SimSet, SameIdWithTwoScoresIsListedOnceWhenAdjacent) {
  // Id 5 at 100 and 80: adjacent, written once.
  EXPECT_EQ(load({{"MAPLE", 5}, {"MABLE", 5}}, "MAPLE"), 2);
  EXPECT_EQ(ids(), "5 (1)");
  // Id 5 at 100 and 80 with id 3 at 80 between them: written twice.
  EXPECT_EQ(load({{"MAPLE", 5}, {"MABLE", 5}, {"MAXLE", 3}}, "MAPLE"), 3);
  EXPECT_EQ(ids(), "5,3,5 (3)");
}

TEST_F(SimSet, WithoutResetAddsToTheSet) {
  EXPECT_EQ(load({{"MAPLE", 12}}, "MAPLE"), 1);
  EXPECT_EQ(load({{"MABLE", 7}}, "MAPLE", SIMSET_STREET, 0), 1);
  EXPECT_EQ(ids(), "12,7 (2)");
  EXPECT_EQ(load({{"MAPLE", 12}}, "MAPLE"), 1);
  EXPECT_EQ(load({{"MABLE", 7}}, "MAPLE", SIMSET_STREET, 1), 1);
  EXPECT_EQ(ids(), "7 (1)");
}

TEST_F(SimSet, NoRowsChangesNothingButTheReset) {
  EXPECT_EQ(load({{"MAPLE", 12}}, "MAPLE"), 1);
  EXPECT_EQ(simset_load(0, SIMSET_STREET, nullptr, "MAPLE", 0), 0);
  EXPECT_EQ(ids(), "12 (1)");
  EXPECT_EQ(load({{"MAPLE", 12}}, "MAPLE"), 1);
  char empty[] = "";
  EXPECT_EQ(simset_load(1, SIMSET_STREET, empty, "MAPLE", 0), 0);
  EXPECT_EQ(ids(), " (0)");
}

TEST_F(SimSet, RowsAreCutInPlace) {
  std::string text = rows_text({{"MAPLE", 12}, {"OAK", 4}});
  ASSERT_EQ(simset_load(1, SIMSET_STREET, text.data(), "MAPLE", 2), 1);
  EXPECT_EQ(text, std::string("MAPLE\0" "12\0\nOAK\0" "4\0\n", 17));
}

TEST_F(SimSet, NegativeAndLargeIds) {
  EXPECT_EQ(load({{"MAPLE", -2147483647 - 1}, {"MAPLE", 2147483647}}, "MAPLE"), 2);
  EXPECT_EQ(ids(), "-2147483648,2147483647 (2)");
}

// A Puerto Rico street name is compared without its leading prefix words.
TEST_F(SimSet, PuertoRicoStreetNamesSkipTheirPrefixWords) {
  struct pr_case {
    int puerto_rico;
    int kind;
    const char* row_name;
    int accepted;
  };
  const pr_case cases[] = {
      {1, SIMSET_STREET, "CALLE DE LA LUNA", 1},
      {1, SIMSET_STREET, "CALLE LUNA", 1},
      {0, SIMSET_STREET, "CALLE LUNA", 0},
      {1, SIMSET_CITY, "CALLE LUNA", 0},
      {1, SIMSET_STREET, "CALLE", 0},  // nothing but the prefix: compared whole
  };
  for (const pr_case& c : cases) {
    SCOPED_TRACE(std::string(c.row_name) + " pr " + std::to_string(c.puerto_rico) + " kind " +
                 std::to_string(c.kind));
    thread_common_context().puerto_rico = c.puerto_rico;
    EXPECT_EQ(load({{c.row_name, 9}}, "LUNA", c.kind), c.accepted);
  }
}

struct BadCase {
  const char* name;
  std::string text;
  int row_count;
};

const BadCase kBadCases[] = {
    {"FewerRowsThanCounted", "MAPLE\t1\r\n", 2},
    {"NoTab", "MAPLE 1\r\n", 1},
    {"TabInTheNextRow", "MAPLE\r\nOAK\t2\r\n", 1},
    {"NoCr", "MAPLE\t1\n", 1},
    {"NoLf", "MAPLE\t1\r", 1},
    {"EmptyId", "MAPLE\t\r\n", 1},
    {"IdNotANumber", "MAPLE\t1A\r\n", 1},
    {"IdTooLarge", "MAPLE\t2147483648\r\n", 1},
    {"IdTooSmall", "MAPLE\t-2147483649\r\n", 1},
    {"SignOnly", "MAPLE\t-\r\n", 1},
    {"SecondRowBad", "MAPLE\t1\r\nOAK\t\r\n", 2},
    {"NegativeCount", "MAPLE\t1\r\n", -1},
};

class SimSetBadRows : public SimSet, public testing::WithParamInterface<BadCase> {};

// A bad rows text is refused whole: the set, even when a reset was asked
// for, and the text stay as they were, and the error is logged.
TEST_P(SimSetBadRows, AreRefusedWithoutChange) {
  const BadCase& c = GetParam();
  nuvtest::temp_dir dir;
  const std::string log = dir.file("simset.log");
  NUVLogInit(log.c_str(), "", 0);
  ASSERT_EQ(load({{"MAPLE", 12}}, "MAPLE"), 1);
  std::string text = c.text;
  EXPECT_EQ(simset_load(1, SIMSET_STREET, text.data(), "MAPLE", c.row_count), -1);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(ids(), "12 (1)");
  EXPECT_NE(nuvtest::read_file(log).find("*** ERROR -1 *** simset_load() ***"), std::string::npos);
  NUVLogInit("", "", 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimSetBadRows, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimSet, NullNameOrRowsAreRefused) {
  std::string text = rows_text({{"MAPLE", 1}});
  EXPECT_EQ(simset_load(1, SIMSET_STREET, text.data(), nullptr, 1), -1);
  EXPECT_EQ(simset_load(1, SIMSET_STREET, nullptr, "MAPLE", 1), -1);
}

// Each thread has its own set; one left full when its thread ends is freed
// with the thread's context (the leak checker of the test build would
// report it otherwise).
TEST_F(SimSet, IsPerThreadAndFreedWithItsThread) {
  ASSERT_EQ(load({{"MAPLE", 12}}, "MAPLE"), 1);
  int loaded = -1;
  std::thread other([&loaded] {
    std::string text = rows_text({{"MAPLE", 5}, {"MABLE", 6}});
    loaded = simset_load(1, SIMSET_STREET, text.data(), "MAPLE", 2);
  });
  other.join();
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(ids(), "12 (1)");
}

TEST_F(SimSet, IdListOfAnEmptySetIsEmpty) {
  char out[4] = "xyz";
  EXPECT_EQ(simset_id_list(out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

// A list that does not fit is refused whole; the set is emptied anyway.
TEST_F(SimSet, IdListThatDoesNotFit) {
  const std::string full = "12,3,7";
  for (std::size_t size = 0; size <= full.size() + 1; ++size) {
    SCOPED_TRACE(size);
    ASSERT_EQ(load({{"MABLE", 7}, {"MAPLE", 12}, {"MAXLE", 3}}, "MAPLE"), 3);
    std::string buffer(size + 4, '#');
    const int n = simset_id_list(buffer.data(), size);
    EXPECT_EQ(buffer.substr(size), "####");
    if (size > full.size()) {
      EXPECT_EQ(n, 3);
      EXPECT_STREQ(buffer.c_str(), full.c_str());
    } else {
      EXPECT_EQ(n, -1);
      if (size > 0) {
        EXPECT_STREQ(buffer.c_str(), "");
      }
    }
    EXPECT_EQ(ids(), " (0)");
  }
}

// The heap refuses the item of a row: logged, and the row is not counted.
TEST_F(SimSet, RefusedItemIsLoggedAndNotCounted) {
  nuvtest::temp_dir dir;
  const std::string log = dir.file("simset.log");
  NUVLogInit(log.c_str(), "", 0);
  {
    platform::scoped_fault fault(platform::sys_op::alloc, 1);  // the first row's item
    EXPECT_EQ(load({{"MAPLE", 12}, {"MABLE", 7}}, "MAPLE"), 1);
  }
  EXPECT_EQ(nuvtest::read_file(log), "*** ERROR -1 *** SIMALAR_MALLOC(leafsize) ***\nmem_request=8\n");
  EXPECT_STREQ(thread_common_context().message, "mem_request=8");
  EXPECT_EQ(ids(), "7 (1)");
  NUVLogInit("", "", 0);
}

// Failing the 1st, 2nd, ... allocation of a load (items and limbs alike)
// until a load meets no failure: the count is always the number of rows
// stored, and the list holds exactly their ids.
TEST_F(SimSet, EveryFailedAllocationLeavesCountAndListAgreeing) {
  std::vector<row> rows;
  for (int id = 1; id <= 40; ++id) rows.push_back({id % 3 == 0 ? "MAPLE" : "MABLE", id});
  nuvtest::temp_dir dir;
  NUVLogInit(dir.file("simset.log").c_str(), "", 0);
  for (int nth = 1;; ++nth) {
    ASSERT_LT(nth, 1000);
    SCOPED_TRACE("failing allocation " + std::to_string(nth));
    int accepted = 0;
    {
      platform::scoped_fault fault(platform::sys_op::alloc, nth);
      accepted = load(rows, "MAPLE");
    }
    char out[1024];
    const int listed = simset_id_list(out, sizeof out);
    EXPECT_EQ(listed, accepted);
    if (accepted == static_cast<int>(rows.size())) break;
    EXPECT_EQ(accepted, static_cast<int>(rows.size()) - 1);
  }
  NUVLogInit("", "", 0);
}

}  // namespace

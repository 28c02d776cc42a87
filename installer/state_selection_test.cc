/*
 * Checks the parsing of selection texts by return code, log line and marks, and the ZIP prefixes
 * that follow from the marks. The fixture gives each test its own log file, and two table-driven
 * suites build on it. The part tests run dbanalysis before dpvlotanalysis, since the counts depend
 * on its marks.
 */
#include "installer/state_selection.h"

#include <gtest/gtest.h>

#include <set>

#include "common/paths.h"
#include "installer/region_table.h"
#include "installer/setup_log.h"
#include "tests/support/test_support.h"

namespace {

class StateSelection : public testing::Test {
 protected:
  // The log must be open before dbanalysis runs, because the cases look for its lines in this
  // file.
  void SetUp() override { ASSERT_TRUE(setup_log_open(log_.c_str())); }
  std::string log_text() const { return nuvtest::read_file(log_); }
  // Turns positions back into codes, so that expectations do not depend on the order of the table.
  std::set<std::string> selected_codes(const install_selection& s) const {
    std::set<std::string> codes;
    for (int i = 0; i < STATE_COUNT; ++i) {
      if (s.selected[i]) codes.insert(state_table[i].code);
    }
    return codes;
  }
  std::set<int> needed_parts(const install_selection& s) const {
    std::set<int> parts;
    for (int n = 0; n < 100; ++n) {
      if (s.part_needed(n)) parts.insert(n);
    }
    return parts;
  }
  // Declared before log_, whose initializer calls it; members are initialized in this order.
  nuvtest::temp_dir dir_;
  std::string log_ = dir_.file("setup.log");
};

struct SelectionCase {
  const char* name;
  const char* selection;
  int result;
  // A piece of the log, not all of it: other items of the same selection may log lines too.
  const char* log_part;
};

// In "SNYSP" the last item is "SP", so the code looked up is "P". In "RSSRCA" the first region has
// already marked PR when the second one reaches it.
constexpr SelectionCase kSelectionCases[] = {
    {"one_state", "SNY", DBANALYSIS_OK, "State database *** NY\n"},
    {"state_twice_without_blanks", "SNYSNY", DBANALYSIS_DUPLICATE_STATE,
     "dbanalysis() *** ERROR: duplicate map for state-code (NY)\n"},
    {"unknown_state", "SXX", DBANALYSIS_UNKNOWN_STATE, "dbanalysis() *** ERROR: state-code (XX) not found\n"},
    {"short_last_item", "SNYSP", DBANALYSIS_UNKNOWN_STATE, "ERROR: state-code (P) not found"},
    {"region", "RWS", DBANALYSIS_OK, "Regional database file *** MT CO WY"},
    {"unknown_region", "RXX", DBANALYSIS_UNKNOWN_REGION, "dbanalysis() *** ERROR: region (XX) not found\n"},
    {"regions_overlapping", "RSSRCA", DBANALYSIS_REGION_DUPLICATE, "ERROR: duplicate map for state-code (PR)"},
    {"other_items_skipped", "XNYSPR", DBANALYSIS_OK, "State database *** PR\n"},
    {"nothing_selected", "XNY", DBANALYSIS_NO_STATES, "dbanalysis() *** ERROR: No state-codes.\n"},
    {"empty", "", DBANALYSIS_NO_STATES, "ERROR: No state-codes."},
};

class SelectionText : public StateSelection, public testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionText, GivesItsCodeAndLogLine) {
  install_selection s;
  EXPECT_EQ(dbanalysis(GetParam().selection, &s), GetParam().result);
  EXPECT_NE(log_text().find(GetParam().log_part), std::string::npos) << log_text();
}

INSTANTIATE_TEST_SUITE_P(Texts, SelectionText, testing::ValuesIn(kSelectionCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Without the reset at the start of dbanalysis, NY would still be marked beside PR.
TEST_F(StateSelection, MarksAreClearedByEachRun) {
  install_selection s;
  ASSERT_EQ(dbanalysis("SNY", &s), 0);
  ASSERT_EQ(dbanalysis("SPR", &s), 0);
  EXPECT_EQ(selected_codes(s), (std::set<std::string>{"PR"}));
}

// A state in two of these regions would make dbanalysis fail, so success with a full count shows
// that the three are disjoint and complete.
TEST_F(StateSelection, RegionsTogetherCoverEveryStateOnce) {
  install_selection s;
  ASSERT_EQ(dbanalysis("RNSRSSRWS", &s), 0);
  EXPECT_EQ(s.selected_count(), STATE_COUNT);
}

struct PartCase {
  const char* name;
  const char* selection;
  std::set<int> parts;
};

// Prefix 0 occurs for both Puerto Rico and New York: one part can serve several states.
const PartCase kPartCases[] = {
    {"puerto_rico", "SPR", {0}},
    {"new_york", "SNY", {0, 6, 10, 11, 12, 13, 14}},
    {"district_of_columbia", "SDC", {20, 56}},
    {"nevada", "SNV", {88, 89}},
    {"pacific", "SGU", {96}},
};

class PartSelection : public StateSelection, public testing::WithParamInterface<PartCase> {};

TEST_P(PartSelection, NeedsThePrefixesOfTheSelectedStates) {
  install_selection s;
  ASSERT_EQ(dbanalysis(GetParam().selection, &s), 0);
  EXPECT_EQ(dpvlotanalysis(&s), 0);
  EXPECT_EQ(needed_parts(s), GetParam().parts);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(States, PartSelection, testing::ValuesIn(kPartCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

/*
 * Checks the state lists and the state map against the global state table. The fixture's Load and
 * LoadAll decide which states count as loaded, and the tests rely on starting with none loaded.
 * Expected texts are compared byte for byte, so they also pin down the line format and the table
 * order.
 */
#include "common/state_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "common/state_table.h"
#include "common/state_table_testing.h"

namespace {

using StateLists = LoadedStatesTest;

TEST_F(StateLists, OneLetterListsTheLoadedStatesOfThatLetter) {
  LoadAll();
  char out[STATE_LIST_SIZE];
  // The order is that of the codes, not the keys: NC with key 17 comes first and NY with key 0
  // last.
  EXPECT_EQ(ams_stc2_ape_stc_list("N", out, sizeof out), 8);
  EXPECT_STREQ(out,
               "17\tNC\r\n33\tND\r\n38\tNE\r\n5\tNH\r\n9\tNJ\r\n48\tNM\r\n49\tNV\r\n0\tNY\r\n");
}

TEST_F(StateLists, EmptyTextListsEveryLoadedState) {
  char out[STATE_LIST_SIZE];
  EXPECT_EQ(ams_stc2_ape_stc_list("", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  // PR is loaded before NY, so the expected text shows that the order of loading does not matter.
  Load("PR", 601, 988, 170);
  Load("NY", 501, 14925, 2200);
  EXPECT_EQ(ams_stc2_ape_stc_list("", out, sizeof out), 2);
  EXPECT_STREQ(out, "0\tNY\r\n1\tPR\r\n");  // table order
  LoadAll();
  EXPECT_EQ(ams_stc2_ape_stc_list("", out, sizeof out), STATE_COUNT);
}

TEST_F(StateLists, LongerTextNamesOneState) {
  Load("NY", 501, 14925, 2200);
  char out[STATE_LIST_SIZE];
  EXPECT_EQ(ams_stc2_ape_stc_list("NY", out, sizeof out), 1);
  EXPECT_STREQ(out, "0\tNY\r\n");
  EXPECT_EQ(ams_stc2_ape_stc_list("PR", out, sizeof out), 0);  // not loaded
  EXPECT_EQ(ams_stc2_ape_stc_list("NYC", out, sizeof out), 0);
  // A digit is no key here; the function rejects any first character outside A to Z.
  EXPECT_EQ(ams_stc2_ape_stc_list("1", out, sizeof out), 0);
  EXPECT_EQ(ams_stc2_ape_stc_list("ny", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(StateLists, LinesThatDoNotFitAreLeftOut) {
  LoadAll();
  // The first line needs 7 characters and a NUL, 8 bytes; a second would need 15.
  char out[12];  // room for one line and its NUL
  EXPECT_EQ(ams_stc2_ape_stc_list("N", out, sizeof out), 1);
  EXPECT_STREQ(out, "17\tNC\r\n");
}

TEST_F(StateLists, KeyTextGivesItsLoadedState) {
  char out[STATE_LIST_SIZE];
  EXPECT_EQ(ams_ape2_ape_stc_list("42", out, sizeof out), 0);
  Load("TX", 73301, 88595, 2000);
  EXPECT_EQ(ams_ape2_ape_stc_list("42", out, sizeof out), 1);
  EXPECT_STREQ(out, "42\tTX\r\n");
  // 62 is one past the last key, 255 is the key of the end entry, and the last text overflows 64
  // bits.
  for (const char* bad : {"", "TX", "42a", "-1", "62", "255", "99999999999999999999999"}) {
    EXPECT_EQ(ams_ape2_ape_stc_list(bad, out, sizeof out), 0) << bad;
    EXPECT_STREQ(out, "");
  }
}

TEST_F(StateLists, StateMapMarksStatesLoaded) {
  // Bits 0 (NY), 1 (PR), 42 (TX) and 63 (no state).
  const uint64_t mask = (uint64_t{1} << 0) | (uint64_t{1} << 1) | (uint64_t{1} << 42) | (uint64_t{1} << 63);
  const std::string text = "M" + std::to_string(mask);
  // Bit 63 is not counted, yet it stays in loaded_states, as the next check shows.
  EXPECT_EQ(ams_map2_stc_list(text.c_str()), 3);
  EXPECT_EQ(loaded_states, mask);
  EXPECT_EQ(state_loaded("NY"), 1);
  EXPECT_EQ(state_loaded("PR"), 1);
  EXPECT_EQ(state_loaded("TX"), 1);
  EXPECT_EQ(state_loaded("CA"), -1);
  char out[STATE_LIST_SIZE];
  EXPECT_EQ(ams_stc2_ape_stc_list("", out, sizeof out), 3);
}

TEST_F(StateLists, BadStateMapChangesNothing) {
  for (const char* bad : {"", "M", "Mx", "M12x", "M-1", "M99999999999999999999999"}) {
    EXPECT_EQ(ams_map2_stc_list(bad), -1) << bad;
  }
  EXPECT_EQ(ams_map2_stc_list(nullptr), -1);
  EXPECT_EQ(loaded_states, 0u);
  EXPECT_EQ(state_loaded("NY"), -1);
  // A mask of zero is valid, so the result is 0 and not -1.
  EXPECT_EQ(ams_map2_stc_list("M0"), 0);
}

}  // namespace

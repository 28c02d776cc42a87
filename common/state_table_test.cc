/*
 * Checks the state table, its ZIP prefix lists and the lookups over them against separately
 * written lists: postal codes, codes in key order and prefixes of real ZIP codes. The plain tests
 * read the table directly and expect it as the process starts with it. The StateLookups tests run
 * on a fixture that unloads the process-wide table first and restores it afterwards. In between, a
 * test loads chosen states with a ZIP range and a row count, then queries them.
 */
#include "common/state_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "common/state_table_testing.h"

namespace {

// USPS Publication 28, Appendix B: the two-letter state, possession and
// military abbreviations.
constexpr const char* kPublication28Codes[] = {
    "AL", "AK", "AS", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FM", "FL", "GA", "GU", "HI", "ID",
    "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MH", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE",
    "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "MP", "OH", "OK", "OR", "PW", "PA", "PR", "RI", "SC",
    "SD", "TN", "TX", "UT", "VT", "VI", "VA", "WA", "WV", "WI", "WY", "AE", "AP", "AA",
};

// The state keys in ZIP order: key n is the n-th code.
constexpr const char* kCodesByKey[STATE_COUNT] = {
    "NY", "PR", "VI", "MA", "RI", "NH", "ME", "VT", "CT", "NJ", "AE", "PA", "DE", "DC", "VA", "MD",
    "WV", "NC", "SC", "GA", "FL", "AA", "AL", "TN", "MS", "KY", "OH", "IN", "MI", "IA", "WI", "MN",
    "SD", "ND", "MT", "IL", "MO", "KS", "NE", "LA", "AR", "OK", "TX", "CO", "WY", "ID", "UT", "AZ",
    "NM", "NV", "CA", "AP", "HI", "AS", "GU", "PW", "FM", "MP", "MH", "OR", "WA", "AK",
};

// Every 3-digit prefix of a public list of real ZIP codes with its states.
constexpr const char* kZip3States[] = {
#include "common/testdata/zip3_states.inc"
};

TEST(StateTable, CodesAreThoseOfPublication28InAlphabeticalOrder) {
  std::set<std::string> usps(std::begin(kPublication28Codes), std::end(kPublication28Codes));
  // A set drops duplicates, so 62 entries here mean 62 distinct codes to hold against the table.
  ASSERT_EQ(usps.size(), static_cast<std::size_t>(STATE_COUNT));
  std::set<std::string> table;
  for (int i = 0; i < STATE_COUNT; ++i) {
    table.insert(state_table[i].code);
    if (i > 0) {
      // Strictly less, so a code that stands twice fails as well as one out of order.
      EXPECT_LT(std::strcmp(state_table[i - 1].code, state_table[i].code), 0) << state_table[i].code;
    }
  }
  EXPECT_EQ(table, usps);
  // The row after the last state is the end mark; loops such as the fixture's LoadAll stop at its
  // key.
  EXPECT_EQ(state_table[STATE_COUNT].key, STATE_KEY_END);
  EXPECT_STREQ(state_table[STATE_COUNT].code, "");
}

TEST(StateTable, KeysRunInZipOrder) {
  for (int key = 0; key < STATE_COUNT; ++key) {
    SCOPED_TRACE(kCodesByKey[key]);
    const state_entry* e = state_by_key(key);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->code, kCodesByKey[key]);
  }
  EXPECT_EQ(state_by_key(STATE_COUNT), nullptr);
  EXPECT_EQ(state_by_key(STATE_KEY_END), nullptr);
  EXPECT_EQ(state_by_key(-1), nullptr);
}

// Runs without the fixture, so it holds only while nothing in the process has left a state loaded.
TEST(StateTable, StartsWithNothingLoaded) {
  for (int i = 0; i < STATE_COUNT; ++i) {
    SCOPED_TRACE(state_table[i].code);
    EXPECT_EQ(state_table[i].zip_min, -1);
    EXPECT_EQ(state_table[i].zip_max, -1);
    EXPECT_EQ(state_table[i].row_count, -1);
  }
  EXPECT_EQ(loaded_states, 0u);
}

// Splits one tab-separated list into a set. The order and any repeated code are lost, and an empty
// list gives an empty set.
std::set<std::string> prefix_states(int prefix) {
  std::set<std::string> codes;
  std::istringstream in(zip_prefix_states[prefix]);
  std::string code;
  while (std::getline(in, code, '\t')) codes.insert(code);
  return codes;
}

TEST(ZipPrefixStates, EveryCodeIsAStateOfTheTable) {
  for (int p = 0; p < 100; ++p) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(prefix_states(p).empty());
    for (const std::string& code : prefix_states(p)) EXPECT_NE(state_by_code(code.c_str()), nullptr) << code;
  }
}

// Each state of a real ZIP is listed for the ZIP's 2-digit prefix. Two
// company ZIPs of the public list stand under a prefix of another state
// (56945 under DC's 569, 93737 under California's 937); USPS assigns those
// prefixes as the table says.
TEST(ZipPrefixStates, AgreeWithTheStatesOfRealZips) {
  const std::set<std::string> outliers = {"569 IA", "937 NV"};
  std::set<std::string> states_seen;
  for (const char* row : kZip3States) {
    std::istringstream in(row);
    std::string prefix, code;
    in >> prefix;
    ASSERT_EQ(prefix.size(), 3u) << row;
    // Only the first two digits select the list: "569" reads list 56. stoi reads decimal, so "08"
    // is 8 and not a bad octal number.
    const std::set<std::string> listed = prefix_states(std::stoi(prefix.substr(0, 2)));
    while (in >> code) {
      // Counted before the outliers are skipped, so the total below covers every row.
      states_seen.insert(code);
      if (outliers.count(prefix + " " + code) != 0) continue;
      // Checks one direction only: a state listed for a prefix without a real ZIP in the data
      // passes.
      EXPECT_EQ(listed.count(code), 1u) << prefix << " " << code;
    }
  }
  EXPECT_EQ(states_seen.size(), 51u);  // the 50 states and DC
}

// Compares the raw strings, because the order of codes and the tabs are invisible to the set-based
// tests above.
TEST(ZipPrefixStates, SpotChecks) {
  EXPECT_STREQ(zip_prefix_states[0], "NY\tPR\tVI");
  EXPECT_STREQ(zip_prefix_states[9], "AE");
  EXPECT_STREQ(zip_prefix_states[34], "AA\tFL");
  EXPECT_STREQ(zip_prefix_states[96], "CA\tAP\tHI\tAS\tGU\tPW\tFM\tMP\tMH");
  EXPECT_STREQ(zip_prefix_states[99], "WA\tAK");
}

using StateLookups = LoadedStatesTest;

// The result is the 1-based row in alphabetical order, which leaves 0 for an unknown code; the key
// is the 0-based ZIP order. AA is thus row 1 with key 21, and NY row 43 with key 0.
TEST_F(StateLookups, KeyOfACodeLoadedOrNot) {
  int key = 0;
  EXPECT_EQ(state_key_of("AA", &key), 1);
  EXPECT_EQ(key, 21);
  EXPECT_EQ(state_key_of("WY", &key), 62);
  EXPECT_EQ(key, 44);
  EXPECT_EQ(state_key_of("NY", &key), 43);
  EXPECT_EQ(key, 0);
  for (const char* bad : {"XX", "", "N", "NYC", "ny"}) {
    // Preset to a valid key, so the -1 must have been written by the call.
    key = 7;
    EXPECT_EQ(state_key_of(bad, &key), 0) << bad;
    EXPECT_EQ(key, -1);
  }
}

TEST_F(StateLookups, NotLoadedStateHasAKeyButNoRows) {
  int key = 0;
  // -1 means not loaded as well as unknown, as XX shows below; only state_key_of tells the two
  // apart.
  EXPECT_EQ(state_loaded("TX"), -1);
  EXPECT_GT(state_key_of("TX", &key), 0);
  EXPECT_EQ(key, 42);
  Load("TX", 73301, 88595, 2000);
  EXPECT_EQ(state_loaded("TX"), 2000);
  EXPECT_EQ(state_loaded("XX"), -1);
}

TEST_F(StateLookups, ApeToStateOnlyForLoadedStates) {
  char code[STATE_CODE_SIZE] = "XX";
  EXPECT_EQ(ape_to_state(0, code), 0);
  EXPECT_STREQ(code, "");
  Load("NY", 501, 14925, 2200);
  EXPECT_EQ(ape_to_state(0, code), 1);
  EXPECT_STREQ(code, "NY");
  // 62 is one past the last key, 61.
  EXPECT_EQ(ape_to_state(62, code), 0);
  EXPECT_EQ(ape_to_state(-1, code), 0);
  EXPECT_STREQ(code, "");
}

TEST_F(StateLookups, ZipStatesListsLoadedStatesCoveringTheZip) {
  Load("NY", 501, 14925, 2200);
  Load("PR", 601, 988, 170);
  Load("VI", 801, 851, 16);
  char codes[ZIP_STATES_CODES_SIZE];
  uint8_t keys[STATE_COUNT];
  // 926 lies in 501-14925 and 601-988 but not in VI's 801-851. The codes are joined without a
  // separator, and keys runs parallel to them.
  EXPECT_EQ(zip_states("00926", codes, keys), 2);  // inside both NY's and PR's ranges
  EXPECT_STREQ(codes, "NYPR");
  EXPECT_EQ(keys[0], 0);
  EXPECT_EQ(keys[1], 1);
  EXPECT_EQ(zip_states("00501", codes, keys), 1);  // a range's own ends count
  EXPECT_STREQ(codes, "NY");
  EXPECT_EQ(zip_states("14925", codes, keys), 1);
  EXPECT_EQ(zip_states("00500", codes, keys), 0);
  EXPECT_STREQ(codes, "");
  EXPECT_EQ(zip_states("90210", codes, keys), 0);  // CA is not loaded
}

TEST_F(StateLookups, ZipStatesRefusesAnythingButFiveDigits) {
  // With every state covering 0-99999, a refusal can only come from the text itself.
  LoadAll();
  char codes[ZIP_STATES_CODES_SIZE];
  uint8_t keys[STATE_COUNT];
  for (const char* bad : {"", "1234", "123456", "1234A", "12 45"}) {
    EXPECT_EQ(zip_states(bad, codes, keys), -1) << bad;
  }
  EXPECT_EQ(zip_states(nullptr, codes, keys), -1);
  EXPECT_EQ(zip_states("12345", codes, keys), STATE_COUNT);  // every state, all codes fit
  // 62 codes of two letters make 124 characters, the longest result there can be.
  EXPECT_EQ(std::strlen(codes), 2u * STATE_COUNT);
}

}  // namespace

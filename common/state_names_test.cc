/*
 * Checks the search from name to code, the rules the name table must keep, and the name lists of
 * the codes. Single matching steps are covered by a list of cases run through one parameterized
 * test, while the plain tests walk whole tables. The table test guards the sort order and first
 * letters on which the searches depend, so it is the one to watch when rows are added or changed.
 */
#include "common/state_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/state_table.h"

namespace {

// One search and its expected result. The name becomes part of the test's name, so it must be
// unique and made of characters GoogleTest accepts there; text is what is searched for.
struct NameCase {
  const char* name;
  const char* text;
  const char* code;
  int score;
  int continuation;
};

// The score tells which step has to match: 100 or 90 a row's name or alternate, 80 the sound key,
// 70 a prefix or a run-together form, 0 none. An empty code with a score above 0 is a word that
// only forms part of longer names.
constexpr NameCase kNames[] = {
    {"ExactName", "NEW YORK", "NY", 100, 0},
    {"LastWordOfLongerNames", "YORK", "", 100, 1},
    {"VirginiaAlsoEndsWestVirginia", "VIRGINIA", "VA", 100, 1},
    {"ColumbiaIsAMiddleWord", "COLUMBIA", "", 100, 2},
    {"EastEndsMiddleEast", "EAST", "", 100, 3},
    {"Alternate", "FLA", "FL", 90, 0},
    {"AlternateMiss", "MISS", "MS", 90, 0},
    {"AlternateOfAWord", "CAR", "", 90, 1},
    {"AlternateWithBlank", "NO DAKOTA", "ND", 90, 0},
    {"AlternateOfTwoWords", "DIST COL", "DC", 90, 0},
    // Only rows of the name's first letter are searched: this alternate of
    // MARIANA ISLANDS cannot be reached.
    {"AlternateUnderAnotherLetter", "NORTHERN MARIANA ISLANDS", "", 0, 0},
    {"SoundsLikeOneName", "TEXIS", "TX", 80, 0},
    {"SoundsLikeAWord", "YOURK", "", 80, 1},
    {"BeginsOneName", "CALIF", "CA", 70, 0},
    {"BeginsOneNameOnly", "WISC", "WI", 70, 0},
    {"RunTogetherNorthDakota", "NODAKOTA", "ND", 70, 0},
    {"RunTogetherNDak", "NDAK", "ND", 70, 0},
    {"RunTogetherSouthCarolina", "SOCAROLINA", "SC", 70, 0},
    {"RunTogetherSCar", "SCAR", "SC", 70, 0},
    {"RunTogetherNorthCarolina", "NCAROLINA", "NC", 70, 0},
    {"RunTogetherSDakota", "SDAKOTA", "SD", 70, 0},
    {"BeginsSeveralNames", "NEW", "", 0, 0},
    {"OneLetterIsNoPrefix", "W", "", 0, 0},
    {"Unknown", "ZZZ", "", 0, 0},
    {"NotALetter", "1NY", "", 0, 0},
    {"LowerCase", "new york", "", 0, 0},
    {"Empty", "", "", 0, 0},
};

class StateCodeOf : public testing::TestWithParam<NameCase> {};

TEST_P(StateCodeOf, FindsTheCode) {
  const NameCase& c = GetParam();
  // Neither output is ever expected to be -1, so a search that left one of them unset would fail.
  int score = -1;
  int continuation = -1;
  EXPECT_STREQ(state_code_of(c.text, &score, &continuation), c.code);
  EXPECT_EQ(score, c.score);
  EXPECT_EQ(continuation, c.continuation);
}

INSTANTIATE_TEST_SUITE_P(Names, StateCodeOf, testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Every state and possession of Publication 28, Appendix B, by its name.
// The name table holds no name of FM (Federated States of Micronesia) and MH
// (Marshall Islands), and knows MP by MARIANA ISLANDS: its alternate
// NORTHERN MARIANA ISLANDS stands under another first letter.
TEST(StateCodeOf, Publication28NamesGiveTheirCodes) {
  struct Usps {
    const char* name;
    const char* code;
  } names[] = {
      {"ALABAMA", "AL"}, {"ALASKA", "AK"}, {"AMERICAN SAMOA", "AS"}, {"ARIZONA", "AZ"}, {"ARKANSAS", "AR"},
      {"CALIFORNIA", "CA"}, {"COLORADO", "CO"}, {"CONNECTICUT", "CT"}, {"DELAWARE", "DE"},
      {"DISTRICT OF COLUMBIA", "DC"}, {"FLORIDA", "FL"}, {"GEORGIA", "GA"}, {"GUAM", "GU"}, {"HAWAII", "HI"},
      {"IDAHO", "ID"}, {"ILLINOIS", "IL"}, {"INDIANA", "IN"}, {"IOWA", "IA"}, {"KANSAS", "KS"},
      {"KENTUCKY", "KY"}, {"LOUISIANA", "LA"}, {"MAINE", "ME"}, {"MARYLAND", "MD"}, {"MASSACHUSETTS", "MA"},
      {"MICHIGAN", "MI"}, {"MINNESOTA", "MN"}, {"MISSISSIPPI", "MS"}, {"MISSOURI", "MO"}, {"MONTANA", "MT"},
      {"NEBRASKA", "NE"}, {"NEVADA", "NV"}, {"NEW HAMPSHIRE", "NH"}, {"NEW JERSEY", "NJ"},
      {"NEW MEXICO", "NM"}, {"NEW YORK", "NY"}, {"NORTH CAROLINA", "NC"}, {"NORTH DAKOTA", "ND"},
      {"MARIANA ISLANDS", "MP"}, {"OHIO", "OH"}, {"OKLAHOMA", "OK"}, {"OREGON", "OR"},
      {"PALAU", "PW"}, {"PENNSYLVANIA", "PA"}, {"PUERTO RICO", "PR"}, {"RHODE ISLAND", "RI"},
      {"SOUTH CAROLINA", "SC"}, {"SOUTH DAKOTA", "SD"}, {"TENNESSEE", "TN"}, {"TEXAS", "TX"}, {"UTAH", "UT"},
      {"VERMONT", "VT"}, {"VIRGIN ISLANDS", "VI"}, {"VIRGINIA", "VA"}, {"WASHINGTON", "WA"},
      {"WEST VIRGINIA", "WV"}, {"WISCONSIN", "WI"}, {"WYOMING", "WY"}, {"ARMED FORCES EUROPE", "AE"},
      {"ARMED FORCES MIDDLE EAST", "AE"}, {"ARMED FORCES CANADA", "AE"}, {"ARMED FORCES PACIFIC", "AP"},
      {"ARMED FORCES AMERICAS", "AA"},
  };
  for (const Usps& n : names) {
    SCOPED_TRACE(n.name);
    int score = 0;
    int continuation = 0;
    EXPECT_STREQ(state_code_of(n.name, &score, &continuation), n.code);
    // At least 90 means the name itself or a listed alternate matched; a hit by sound or prefix
    // would not be enough.
    EXPECT_GE(score, 90);
  }
}

TEST(StateNameTable, SortedWithCodesOfTheStateTable) {
  for (int i = 0; i < STATE_NAME_ROWS; ++i) {
    const state_name_row& row = state_name_table[i];
    SCOPED_TRACE(row.name);
    if (i > 0) {
      // The strict comparison rules out duplicate names as well as wrong order. The letter ranges
      // in the name index depend on this order.
      EXPECT_LT(std::strcmp(state_name_table[i - 1].name, row.name), 0);
    }
    if (row.code[0] != '\0') {
      EXPECT_NE(state_by_code(row.code), nullptr);
      EXPECT_EQ(row.code[0], row.name[0]);  // state_names finds codes by the first letter
      // Among rows with a code, the flag must be 0 for all but VA, whose name also ends a longer
      // one.
      EXPECT_EQ(row.continuation == 0, std::strcmp(row.code, "VA") != 0);
    } else {
      // A row without a code is a word of longer names, so it must carry one of the flags 1 to 3.
      EXPECT_GE(row.continuation, 1);
      EXPECT_LE(row.continuation, 3);
    }
  }
}

// The cases cover one row with alternates (NC), several rows under one code (AE), and a row
// without alternates, which must leave no trailing comma (VA). The rest must give an empty text.
TEST(StateNames, EveryNameOfACode) {
  struct Case {
    const char* code;
    const char* names;
  } cases[] = {
      {"NC", "NORTH CAROLINA,N CAROLINA,NO CAROLINA,N CAR,NO CAR"},
      {"AE", "ARMED FORCES AFRICA,ARMED FORCES CANADA,ARMED FORCES EUROPE,ARMED FORCES MIDDLE EAST"},
      {"VA", "VIRGINIA"},
      {"NJ", "NEW JERSEY,N JERSEY,N JERSY"},
      {"FM", ""},
      {"XX", ""},
      {"", ""},
      {"1A", ""},
  };
  for (const auto& c : cases) {
    // The old content shows that the text is cleared even when the code has no names.
    char text[STATE_NAMES_SIZE] = "junk";
    EXPECT_STREQ(state_names(c.code, text, sizeof text), c.names) << c.code;
  }
}

TEST(StateNames, EveryListFitsAndSmallBuffersCut) {
  for (int i = 0; i < STATE_COUNT; ++i) {
    char text[STATE_NAMES_SIZE];
    state_names(state_table[i].code, text, sizeof text);
    // The limit is one stricter than the buffer: a list of exactly 127 characters would look the
    // same as one that was cut, so it fails too.
    EXPECT_LT(std::strlen(text), STATE_NAMES_SIZE - 1) << state_table[i].code;
  }
  char small[9];
  // Nine bytes hold 8 characters and the NUL; the cut may fall inside a word.
  EXPECT_STREQ(state_names("NC", small, sizeof small), "NORTH CA");
}

}  // namespace

/*
 * Checks each word comparison against tables of word pairs with their exact expected scores. A
 * test loops over its own cases and prints the words on a failure, so one bad row does not hide
 * the others. Many rows sit on either side of a limit or show which rule wins, so a change in the
 * order of the rules shows up here as well as a change in a score.
 */
#include "common/word_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One row of the tests that compare two words and need no further argument; expected is the exact
// score, not a lower bound.
struct PairCase {
  const char* a;
  const char* b;
  int expected;
};

// Names the failing row, since the loops give the rows no names of their own.
std::string trace(const PairCase& c) { return std::string(c.a) + " / " + c.b; }

// XING against XAVIER takes the equal-first-letter path and fails at N. CROSING lacks the second
// S, so it does not begin with CROSS and XING finds no start. TS and ST hold the same letters but
// begin differently.
TEST(AbbrevOf, ShortWordLettersInOrder) {
  constexpr PairCase kCases[] = {
      {"XING", "CROSSING", 1}, {"X", "CROSS", 1},     {"XING", "XAVIER", 0}, {"MKT", "MARKET", 1},
      {"BLVD", "BOULEVARD", 1}, {"PKWY", "PARKWAY", 1}, {"CTR", "CENTER", 1},  {"SRT", "STREET", 1},
      {"TS", "ST", 0},         {"AB", "BA", 0},        {"", "MAIN", 1},       {"", "", 1},
      {"A", "", 0},            {"MAINS", "MAIN", 0},   {"XING", "CROSING", 0},
  };
  for (const PairCase& c : kCases) EXPECT_EQ(fcmn_abbrev_of(c.a, c.b), c.expected) << trace(c);
}

// ST and SAINT are a street pair only, and STA and SANTA a city pair only, so each must fail in
// the other mode. ST with itself gives 0: equal words are no pair, and callers must test equality
// themselves.
TEST(WordEquiv, KnownPairsByMode) {
  struct Case {
    const char* a;
    const char* b;
    int mode;
    int expected;
  } cases[] = {
      {"STA", "SANTA", FCMN_EQUIV_CITY, 1},       {"SANTA", "STA", FCMN_EQUIV_CITY, 1},
      {"FCO", "FRANCISCO", FCMN_EQUIV_CITY, 1},   {"FDZ", "FERNANDEZ", FCMN_EQUIV_CITY, 1},
      {"STA", "SANTA", FCMN_EQUIV_STREET, 0},     {"ST", "SAINT", FCMN_EQUIV_STREET, 1},
      {"SAINT", "ST", FCMN_EQUIV_STREET, 1},      {"ST", "SAINT", FCMN_EQUIV_CITY, 0},
      {"UNIV", "UNIVERSITY", FCMN_EQUIV_STREET, 1}, {"CHAS", "CHARLES", FCMN_EQUIV_STREET, 1},
      {"CO", "COUNTY", FCMN_EQUIV_STREET, 1},     {"RT", "ROUTE", FCMN_EQUIV_STREET, 1},
      {"ST", "ST", FCMN_EQUIV_STREET, 0},         {"ST", "ROUTE", FCMN_EQUIV_STREET, 0},
      {"STA", "SANTA", 2, 1},  // any mode but 0 is the city mode
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fcmn_word_equiv(c.a, c.b, c.mode), c.expected) << c.a << " / " << c.b << " mode " << c.mode;
  }
}

// T and D, and S and Z, appear at lengths 2 and 3, on both sides of the length limit. S and T each
// belong to a pair, but not to the same one.
TEST(SoundAlike, VowelsAndSoftPairs) {
  struct Case {
    char a;
    char b;
    int length;
    int expected;
  } cases[] = {
      {'A', 'E', 1, 1}, {'I', 'Y', 2, 1}, {'T', 'D', 3, 1}, {'D', 'T', 5, 1}, {'T', 'D', 2, 0},
      {'S', 'Z', 3, 1}, {'Z', 'S', 4, 1}, {'S', 'Z', 2, 0}, {'M', 'N', 5, 0}, {'A', 'B', 5, 0},
      {'S', 'T', 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fcmn_sound_alike(c.a, c.b, c.length), c.expected) << c.a << c.b << c.length;
  }
}

// The extra letter counts only at the end, so XMAIN fails. CT and CD fail because a two-letter
// word allows only vowels to differ. The rows with an empty word reach the case where no letter
// stands before the extra one.
TEST(NearWord, OneSoundAlikeLetterOrOneMoreLetter) {
  constexpr PairCase kCases[] = {
      {"AVE", "AVES", 90},   {"AVES", "AVE", 90},   {"MAIN", "MAIM", 0},    {"SMITH", "SMYTH", 90},
      {"CAT", "CAD", 90},    {"CT", "CD", 0},       {"ROSE", "ROZE", 90},   {"MAIN", "MAINE", 90},
      {"MAIN", "MAINN", 90}, {"MAIN", "MAINT", 0},  {"MAIN", "XMAIN", 0},   {"MAIN", "MEAN", 0},
      {"MAIN", "MAIN", 0},   {"AVE", "AVENUE", 0},  {"", "S", 90},          {"", "T", 0},
  };
  for (const PairCase& c : kCases) {
    EXPECT_EQ(fcmn_near_word(c.a, static_cast<int>(std::strlen(c.a)), c.b, static_cast<int>(std::strlen(c.b))),
              c.expected)
        << trace(c);
  }
  // A negative length is refused before either text is read.
  EXPECT_EQ(fcmn_near_word("AVE", -1, "AVES", 4), 0);
}

// The swaps stand at the start, in the middle and at the end of a word. CRATRE needs two swaps to
// become CARTER, and ABC to BCA is a shift of all letters, so both give 0. WILSN and WILLSON
// differ in length by two.
TEST(OneSlip, OneLetterInsertedLeftOutReplacedOrTwoSwapped) {
  constexpr PairCase kCases[] = {
      {"CEADR", "CEDAR", 1},   {"IWLSON", "WILSON", 1}, {"TAYLRO", "TAYLOR", 1}, {"WISON", "WILSON", 1},
      {"WILSON", "WISON", 1},  {"MITH", "SMITH", 1},    {"SMITHS", "SMITH", 1},  {"BFOWN", "BROWN", 1},
      {"FARTER", "CARTER", 1}, {"CARTER", "CARTER", 0}, {"CRATRE", "CARTER", 0}, {"WILSN", "WILLSON", 0},
      {"ABC", "BCA", 0},       {"", "A", 1},            {"", "", 0},             {"BROWN", "BRAWNY", 0},
  };
  for (const PairCase& c : kCases) EXPECT_EQ(fcmn_one_slip(c.a, c.b), c.expected) << trace(c);
}

// The expected values depend on the order of the tests. AB and ABS are too short for the
// abbreviation test and come out near, at 90; A and AS are too short for both and get the plain
// similarity of 33.
TEST(WordScore, EqualAbbreviationNearOrSimilar) {
  constexpr PairCase kCases[] = {
      {"MAIN", "MAIN", 100},   {"CROSSING", "XING", 70}, {"XING", "CROSSING", 70}, {"MKT", "MARKET", 70},
      {"AVE", "AVES", 70},     // the abbreviation comes before the near spelling
      {"SMITH", "SMYTH", 90},  {"AB", "ABS", 90},        {"MAIN", "MAIM", 75},     {"ST", "SAINT", 14},
      {"A", "AS", 33},         {"OAK", "ELM", 0},
  };
  for (const PairCase& c : kCases) EXPECT_EQ(fcmn_word_score(c.a, c.b), c.expected) << trace(c);
}

// MOON differs from MAIN in two vowels and MARN in one mixed position, so both cost 10 and give
// 90. Twelve differing consonants cost 120, which shows that the score has no floor at 0.
TEST(SameLengthScore, VowelsCostLess) {
  constexpr PairCase kCases[] = {
      {"MAIN", "MEIN", 95}, {"MAIN", "MOON", 90}, {"MAIN", "MARN", 90},          {"MAIN", "MAIN", 100},
      {"MAIN", "MAINE", 0}, {"", "", 100},        {"BBBBBBBBBBBB", "CCCCCCCCCCCC", -20},
  };
  for (const PairCase& c : kCases) EXPECT_EQ(fcmn_same_length_score(c.a, c.b), c.expected) << trace(c);
}

// The first two rows swap the candidates, so the answer must follow the word and not its place in
// the call.
TEST(Closer, SameLengthFirstThenSimilarity) {
  struct Case {
    const char* word;
    const char* one;
    const char* two;
    int expected;
  } cases[] = {
      {"MAIN", "MEIN", "MOON", 1},    // 95 against 90
      {"MAIN", "MOON", "MEIN", 2},
      {"MAIN", "MARN", "MOON", 1},    // 90 and 90: similarity 75 against 50
      {"MAIN", "MAINE", "MAINS", 0},  // similarity 77 and 77
      {"MAIN", "OAK", "ELM", 0},      // both below 70
      {"MAIN", "MAINE", "ELM", 1},
      {"ELM", "OAK", "ELMS", 2},      // same-length 75 is no decision; similarity 0 against 71
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fcmn_closer(c.word, c.one, c.two), c.expected) << c.word << ": " << c.one << ", " << c.two;
  }
}

// SMITH and SCHMIDT share the code XMT, but as the alternate of one and the primary of the other,
// and such a crossed match does not count.
TEST(MetaMatch, PrimaryOrBothAlternates) {
  constexpr PairCase kCases[] = {
      {"SMITH", "SMYTH", 100},    // SM0 and SM0
      {"SMITH", "SMIT", 100},     // SM0 and SMT, alternates XMT and XMT
      {"SMITH", "SCHMIDT", 0},    // SM0/XMT and XMT/SMT
      {"SMITH", "SHMIDT", 0},     // XMT, but SHMIDT has no alternate
      {"CATHERINE", "KATHRYN", 100},
      {"MAIN", "OAK", 0},
  };
  for (const PairCase& c : kCases) EXPECT_EQ(fcmn_meta_match(c.a, c.b), c.expected) << trace(c);
}

// Two empty words have equal, empty codes and count as fully similar.
TEST(MetaScore, MeanSimilarityOfPrimaries) {
  constexpr PairCase kCases[] = {
      {"SMITH", "SMYTH", 100},
      {"MAIN", "MAINE", 100},  // MN and MN
      {"OAK", "ELM", 20},      // AK and ALM
      {"", "", 100},
  };
  for (const PairCase& c : kCases) EXPECT_EQ(fcmn_meta_score(c.a, c.b), c.expected) << trace(c);
}

// Agreeing keys only open the way to similarity, so the result can be below 100: 123 and 0123
// share a key and give 71. 123 and 124 look just as close but have different keys and give 0.
TEST(NumberScore, SimilarityWhenKeysAgree) {
  constexpr PairCase kCases[] = {
      {"123", "123", 100},   {"123", "0123", 71},   {"123", "124", 0}, {"SMITH", "SMYTH", 80},
      {"SMITH", "SCHMIDT", 0}, {"MAIN", "OAK", 0},  {"12B", "12", 60},
  };
  for (const PairCase& c : kCases) EXPECT_EQ(fcmn_number_score(c.a, c.b), c.expected) << trace(c);
}

}  // namespace

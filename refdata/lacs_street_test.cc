/*
 * Checks street matching at two levels. The scoring tests build a single record in memory and need
 * no table, so each expected number follows from the directional and suffix rules alone. The
 * lookup tests share a fixture that opens table files first, then search them by exact key and by
 * score. Found records are compared as their 41 key bytes, with the word "none" standing for a
 * null result on both sides, and the scored tests also check the outcome left in the thread's
 * state.
 */
#include "refdata/lacs_street.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "refdata/lacs_lookup.h"
#include "refdata/lacs_test_files.h"

namespace {

using lacstest::lacs_file_test;

// A street record with the directionals and suffix given.
std::string record(const char* predir, const char* suffix, const char* postdir) {
  // The pieces add up to the 42 bytes of a table record: ZIP at 0, predirectional at 5, name at 7,
  // suffix at 35, postdirectional at 39, then the newline.
  std::string r =
      "14201" + std::string(2, ' ') + "MAIN" + std::string(24, ' ') + std::string(4, ' ') + std::string(2, ' ') + "\n";
  // Each replace removes as many blanks as it inserts, so later offsets stay put. A text wider
  // than its field would run into the next one; an empty text changes nothing.
  r.replace(5, std::strlen(predir), predir);
  r.replace(35, std::strlen(suffix), suffix);
  r.replace(39, std::strlen(postdir), postdir);
  return r;
}

// Upper case is the input and lower case the record, in the order directional, suffix,
// directional. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct ScoreCase {
  const char* name;
  const char* P;  // input predirectional, suffix, postdirectional
  const char* S;
  const char* Q;
  const char* p;  // record's
  const char* s;
  const char* q;
  int score;
};

// Needs no table files, since lax_dir_score reads nothing but the record passed to it.
class LaxDirScore : public testing::TestWithParam<ScoreCase> {};

// The temporary record string lives until the whole expression ends, so the pointer stays valid
// during the call. Example: PostdirAgainstPredirAdjacent has N after the input name and NW before
// the record's, which gives 5 for the directional and 20 for the equal suffix, 25 in all.
TEST_P(LaxDirScore, ScoresDirectionalsAndSuffix) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(lax_dir_score(c.P, c.S, c.Q, record(c.p, c.s, c.q).c_str()), c.score);
}

// Directional part d plus the suffix part (S and s equal: +20).
INSTANTIATE_TEST_SUITE_P(
    Table, LaxDirScore,
    testing::Values(ScoreCase{"NoDirectionals", "", "ST", "", "", "ST", "", 20},
                    ScoreCase{"RecordPredirOnly", "", "ST", "", "N", "ST", "", 15},
                    ScoreCase{"RecordPostdirOnly", "", "ST", "", "", "ST", "N", 15},
                    ScoreCase{"RecordBoth", "", "ST", "", "N", "ST", "S", 10},
                    ScoreCase{"InputPostdirRecordNone", "", "ST", "N", "", "ST", "", 15},
                    ScoreCase{"PostdirEqual", "", "ST", "N", "", "ST", "N", 35},
                    ScoreCase{"PostdirAdjacent", "", "ST", "N", "", "ST", "NE", 30},
                    ScoreCase{"PostdirOther", "", "ST", "N", "", "ST", "S", kLaxRejected},
                    ScoreCase{"PostdirAgainstPredirEqual", "", "ST", "N", "N", "ST", "", 30},
                    ScoreCase{"PostdirAgainstPredirAdjacent", "", "ST", "N", "NW", "ST", "", 25},
                    ScoreCase{"PostdirAgainstPredirOther", "", "ST", "N", "S", "ST", "", kLaxRejected},
                    ScoreCase{"PostdirAgainstBothEqualQ", "", "ST", "N", "S", "ST", "N", 35},
                    ScoreCase{"PostdirAgainstBothAdjacentQ", "", "ST", "N", "S", "ST", "NE", 30},
                    ScoreCase{"PostdirAgainstBothEqualP", "", "ST", "N", "N", "ST", "S", 30},
                    ScoreCase{"PostdirAgainstBothAdjacentP", "", "ST", "N", "NE", "ST", "S", 25},
                    ScoreCase{"PostdirAgainstBothOther", "", "ST", "N", "S", "ST", "SE", kLaxRejected},
                    ScoreCase{"InputPredirRecordNone", "N", "ST", "", "", "ST", "", 15},
                    ScoreCase{"PredirEqual", "N", "ST", "", "N", "ST", "", 35},
                    ScoreCase{"PredirAdjacent", "N", "ST", "", "NE", "ST", "", 30},
                    ScoreCase{"PredirOther", "N", "ST", "", "S", "ST", "", kLaxRejected},
                    ScoreCase{"PredirAgainstPostdirEqual", "N", "ST", "", "", "ST", "N", 30},
                    ScoreCase{"PredirAgainstPostdirAdjacent", "N", "ST", "", "", "ST", "NW", 25},
                    ScoreCase{"PredirAgainstPostdirOther", "N", "ST", "", "", "ST", "W", kLaxRejected},
                    ScoreCase{"PredirAgainstBothEqualP", "N", "ST", "", "N", "ST", "S", 35},
                    ScoreCase{"PredirAgainstBothAdjacentP", "N", "ST", "", "NE", "ST", "S", 30},
                    ScoreCase{"PredirAgainstBothEqualQ", "N", "ST", "", "S", "ST", "N", 30},
                    ScoreCase{"PredirAgainstBothAdjacentQ", "N", "ST", "", "S", "ST", "NE", 25},
                    ScoreCase{"PredirAgainstBothOther", "N", "ST", "", "S", "ST", "SE", kLaxRejected},
                    ScoreCase{"BothInputNoneOnRecord", "N", "ST", "S", "", "ST", "", kLaxRejected},
                    ScoreCase{"BothInputRecordPredirEqualP", "N", "ST", "S", "N", "ST", "", 40},
                    ScoreCase{"BothInputRecordPredirAdjacentP", "N", "ST", "S", "NE", "ST", "", 35},
                    ScoreCase{"BothInputRecordPredirEqualQ", "N", "ST", "S", "S", "ST", "", 30},
                    ScoreCase{"BothInputRecordPredirAdjacentQ", "N", "ST", "S", "SE", "ST", "", 25},
                    ScoreCase{"BothInputRecordPredirOther", "N", "ST", "S", "E", "ST", "", kLaxRejected},
                    ScoreCase{"BothInputRecordPostdirEqualQ", "N", "ST", "S", "", "ST", "S", 40},
                    ScoreCase{"BothInputRecordPostdirAdjacentQ", "N", "ST", "S", "", "ST", "SW", 35},
                    ScoreCase{"BothInputRecordPostdirEqualP", "N", "ST", "S", "", "ST", "N", 30},
                    ScoreCase{"BothInputRecordPostdirAdjacentP", "N", "ST", "S", "", "ST", "NW", 25},
                    ScoreCase{"BothInputRecordPostdirOther", "N", "ST", "S", "", "ST", "E", kLaxRejected},
                    ScoreCase{"BothEqual", "N", "ST", "S", "N", "ST", "S", 50},
                    ScoreCase{"BothOneAdjacent", "N", "ST", "S", "NE", "ST", "S", 45},
                    ScoreCase{"BothAdjacent", "N", "ST", "S", "NE", "ST", "SE", 40},
                    ScoreCase{"BothOneWrong", "N", "ST", "S", "N", "ST", "N", kLaxRejected},
                    ScoreCase{"NoInputSuffixRecordSuffix", "", "", "", "", "ST", "", -10},
                    ScoreCase{"NoSuffixes", "", "", "", "", "", "", 20},
                    ScoreCase{"OtherSuffix", "", "AVE", "", "", "ST", "", -20},
                    ScoreCase{"RecordWithoutSuffix", "", "AVE", "", "", "", "", -20}),
    [](const auto& i) { return std::string(i.param.name); });

// The first record has no directionals and no suffix, so it scores 0 + 20. The second has an N the
// input lacks, so it scores -5 + 20 = 15, the same as with empty strings.
TEST(LaxDirScoreNulls, NullInputsAreEmpty) {
  EXPECT_EQ(lax_dir_score(nullptr, nullptr, nullptr, record("", "", "").c_str()), 20);
  EXPECT_EQ(lax_dir_score(nullptr, "ST", nullptr, record("N", "ST", "").c_str()), 15);
}

// Fixture for the tests that search a loaded table; the base class supplies write, open and log.
class LaxStreets : public lacs_file_test {
 protected:
  void SetUp() override {
    lacs_file_test::SetUp();
    write();
    // A failed open is fatal here, so the test body does not run against a table that is not
    // loaded, and the log text shows up in the failure message.
    ASSERT_EQ(open(true), 0) << log();
  }
  // Leaves out the record's last byte, so the result can be compared directly with key41, which
  // also turns null into "none".
  static std::string text(const char* r) { return r == nullptr ? "none" : std::string(r, 41); }
};

// The postdirectional is empty in each case. The route and PO box cases pass a predirectional and
// suffix on purpose: were these put in the key, the records would not be found.
TEST_F(LaxStreets, ExactKeys) {
  struct Case {
    const char* name;
    const char* zip;
    const char* predir;
    const char* street;
    const char* suffix;
    char kind;
    const char* found;  // the street name found, or null
  };
  // Must outlive the case table, which keeps bare pointers into it. All three fields are then
  // filled to their full width with Z, a key no record has.
  const std::string long_text(100, 'Z');
  const Case cases[] = {
      {"FullKey", "14201", "N", "MAIN", "ST", 'S', "MAIN"},
      {"OtherPredir", "14201", "E", "MAIN", "ST", 'S', nullptr},
      {"PoBoxKeyIgnoresTheRest", "10001", "N", "MAIN", "ST", 'P', "PO BOX"},
      {"RouteKey", "78702", "N", "RR 2", "ST", 'R', "RR 2"},
      {"RouteOfOtherZip", "78701", "", "RR 2", "", 'R', nullptr},
      {"LongTextsAreCut", "14201", long_text.c_str(), long_text.c_str(), long_text.c_str(), 'S', nullptr},
      {"NullTexts", nullptr, nullptr, nullptr, nullptr, 'S', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* r = lax_street_key(c.zip, c.predir, c.street, c.suffix, "", c.kind);
    if (c.found == nullptr) {
      EXPECT_EQ(r, nullptr);
    } else {
      ASSERT_NE(r, nullptr);
      // The name starts at byte 7, after the ZIP and predirectional. Just as many characters as
      // the expected name has are compared, so the padding blanks play no part.
      EXPECT_EQ(std::string(r + 7, std::strlen(c.found)), c.found);
    }
  }
}

// One scored search and its expected result. The postdirectional is not listed because the test
// always passes an empty one.
struct MatchCase {
  const char* name;
  const char* zip;
  const char* predir;
  const char* street;
  const char* suffix;
  const char* required;
  const char* found;  // the record found as "ZIP|PRE|NAME|SUFFIX|POST", or null
  int outcome;        // the thread's outcome after the search (9: left as it was)
};

// The first 41 bytes of a street record from "ZIP|PRE|NAME|SUFFIX|POST".
std::string key41(const char* fields) {
  // Gives the same word as text() does for a null record, so an expected miss compares equal to an
  // actual one.
  if (fields == nullptr) return "none";
  std::string f[5];
  std::string rest = fields;
  for (int i = 0; i < 5; ++i) {
    const std::size_t bar = rest.find('|');
    // After the last bar the rest is taken whole and the remaining pieces stay empty:
    // "14201||3RD|ST|" splits into 14201, empty, 3RD, ST, empty.
    f[i] = rest.substr(0, bar);
    rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
  }
  // resize pads a short piece with blanks and would cut a long one. The ZIP is not padded, so it
  // must be given with all 5 digits for the sum 5 + 2 + 28 + 4 + 2 = 41 to hold.
  f[1].resize(2, ' ');
  f[2].resize(28, ' ');
  f[3].resize(4, ' ');
  f[4].resize(2, ' ');
  return f[0] + f[1] + f[2] + f[3] + f[4];
}

// Adds the parameter through WithParamInterface because LaxStreets already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class LaxStreetMatch : public LaxStreets, public testing::WithParamInterface<MatchCase> {};

TEST_P(LaxStreetMatch, ScoresTheRecordsOfTheZip) {
  const MatchCase& c = GetParam();
  // 9 is none of the real outcomes, so finding it afterwards proves that the search did not write
  // the field.
  thread_lax_state().street_outcome = 9;
  const char* r = lax_street_match(c.zip, c.predir, c.street, c.suffix, "", c.required);
  EXPECT_EQ(text(r), key41(c.found));
  EXPECT_EQ(thread_lax_state().street_outcome, c.outcome);
}

// With MAIN ST and no directional, the N and S records both get -5 + 20 and the same name score,
// hence the tie. Giving NW rejects S and leaves N with 10 + 20. In ZIP 14203, MAIN reaches MAINE
// by similarity, until MAIN is also required as a word and the record is skipped.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LaxStreetMatch,
    testing::Values(
        MatchCase{"NoDirectionalTiesNorthAndSouth", "14201", "", "MAIN", "ST", "", nullptr, kLaxStreetTie},
        MatchCase{"PredirPicksTheRecord", "14201", "N", "MAIN", "ST", "", "14201|N|MAIN|ST|", kLaxStreetBest},
        MatchCase{"AdjacentPredir", "14201", "NW", "MAIN", "ST", "", "14201|N|MAIN|ST|", kLaxStreetBest},
        MatchCase{"MisspelledName", "14201", "", "OKA", "AVE", "", nullptr, 9},
        MatchCase{"AdjacentPredirOnOak", "14201", "N", "OAK", "AVE", "", "14201|NE|OAK|AVE|", kLaxStreetBest},
        MatchCase{"OtherFirstLetterNeverScored", "14201", "", "BAIN", "ST", "", nullptr, 9},
        MatchCase{"NumberWordRequired", "14201", "", "3RD", "ST", "3RD", "14201||3RD|ST|", kLaxStreetBest},
        MatchCase{"RequiredWordMissingSkips", "14203", "", "MAIN", "ST", "MAIN", nullptr, 9},
        MatchCase{"WithoutRequiredWordSimilarNameScores", "14203", "", "MAIN", "ST", "", "14203||MAINE|ST|",
                  kLaxStreetBest},
        MatchCase{"ZipWithoutStreets", "14299", "", "MAIN", "ST", "", nullptr, 9},
        MatchCase{"EmptyName", "14201", "", "", "ST", "", nullptr, 9}),
    [](const auto& i) { return std::string(i.param.name); });

// The ZIP is cut to "MMMMM", which has no records, so the result is null. The 300-character name
// is still split into words before the table is walked.
TEST_F(LaxStreets, LongInputsAreSafe) {
  const std::string long_text(300, 'M');
  EXPECT_EQ(lax_street_match(long_text.c_str(), long_text.c_str(), long_text.c_str(), long_text.c_str(),
                             long_text.c_str(), long_text.c_str()),
            nullptr);
}

}  // namespace

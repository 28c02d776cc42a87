// The EWS check: the pre-directional moved into the name within its 28
// characters, the count of a street as escaped literals, and where the
// table held the street, on a private universe with EWS streets.
#include "matching/ews_check.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/record_text.h"
#include "matching/strategy_testing.h"
#include "matching/thread_record.h"

namespace {

// The lengths sit on either side of the limit once "N " is put in front: 26 + 2 = 28 still fits,
// 27 + 2 = 29 does not.
const std::string k26 = "ABCDEFGHIJKL NOPQRSTUVWXYZ";   // 26 characters
const std::string k27 = "ABCDEFGHIJKLM NOPQRSTUVWXYZ";  // 27 characters

// The result is the return value expected; on 0 the name must come back unchanged.
struct PrependCase {
  const char* name;
  std::string predir, street;
  int result;
  std::string after;  // the name afterwards
};

// With "NE" the same 26 characters come to 2 + 1 + 26 = 29 and are refused, so the limit counts
// the real length of the pre-directional.
const PrependCase kPrependCases[] = {
    {"PredirBecomesTheNamesFirstWord", "N", "MAIN", 1, "N MAIN"},
    {"NameOf28CharactersIsMade", "N", k26, 1, "N " + k26},
    {"NameOf29CharactersIsNotMade", "N", k27, 0, k27},
    {"TwoLetterPredirCounts", "NE", k26, 0, k26},
    {"NoPredirNothingToMove", "", "MAIN", 0, "MAIN"},
};

class PrependPredir : public testing::TestWithParam<PrependCase> {};

TEST_P(PrependPredir, WithinTheNamesLength) {
  const PrependCase& c = GetParam();
  street_reading s;
  copy_cut(s.predir, sizeof s.predir, c.predir.c_str());
  copy_cut(s.name, sizeof s.name, c.street.c_str());
  // Two different token numbers show whether the name's start moved: 1 after a move, still 2 after
  // a refusal.
  s.predir_token = 1;
  s.name_first = 2;
  EXPECT_EQ(prepend_predir(s), c.result);
  EXPECT_EQ(s.name, c.after);
  EXPECT_EQ(s.name_first, c.result == 1 ? 1 : 2);
  EXPECT_STREQ(s.predir, c.result == 1 ? "" : c.predir.c_str());
}

INSTANTIATE_TEST_SUITE_P(Names, PrependPredir, testing::ValuesIn(kPrependCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A listed street in ZIP 10001, the ZIP of all the addresses below, without a post-directional.
u_ews_street ews(const std::string& predir, const std::string& name, const std::string& suffix) {
  return u_ews_street{"10001", predir, name, suffix, ""};
}

// The rows keep their directional inside the name and leave the pre-directional empty, so "N MAIN"
// is found only after the move. The row made from the first 26 characters of k27 is what a name
// cut to 28 would match; it would expose a cut in place of a refusal. The last two rows serve the
// escaping test.
universe ews_universe() {
  universe u = amsii_test::small_universe();
  u.ews_description = "CEWS STREETS OF THE EWS CHECK TEST";
  u.ews = {ews("", "NEWCOMB", "ST"),  ews("", "N MAIN", "ST"),         ews("", "N " + k26, "ST"),
           ews("", "N " + k27.substr(0, 26), "ST"),                     ews("", "NORTH ELM", "ST"),
           ews("", "O'BRIEN", ""),    ews("", "BACK\\SLASH", "ST")};
  return u;
}

// One address, with the return value and the ews_hit mark expected; 0 in both stands for no hit.
struct CheckCase {
  const char* name;
  std::string address;
  int result;
  std::uint8_t hit;
};

// "100 MAIN ST" finds nothing although "N MAIN" is listed, since the whole name must be equal.
const CheckCase kCheckCases[] = {
    {"StreetAsRead", "100 NEWCOMB ST::NEW YORK NY 10001", 1, EWS_HIT_AS_READ},
    {"PredirMovedIntoTheName", "100 N MAIN ST::NEW YORK NY 10001", 1, EWS_HIT_PREDIR_IN_NAME},
    {"MovedPredirFillsTheName", "10 N " + k26 + " ST::NEW YORK NY 10001", 1, EWS_HIT_PREDIR_IN_NAME},
    // "N " and 27 characters would be 29: not cut to the listed 28.
    {"NameOver28IsNotMoved", "10 N " + k27 + " ST::NEW YORK NY 10001", 0, 0},
    {"AlternateReading", "100 NORTH ELM ST::NEW YORK NY 10001", 1, EWS_HIT_ALTERNATE},
    {"OtherStreetIsNoHit", "100 MAIN ST::NEW YORK NY 10001", 0, 0},
};

class EwsCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(EwsCheck, SetsWhereTheTableHeldTheStreet) {
  const CheckCase& c = GetParam();
  const strategy_test::private_universe db(ews_universe());
  std::string name_after;
  const int result = strategy_test::in_first_context(c.address.c_str(), [&](thread_record& r) {
    const int found = ews_check(r);
    // Copied right after the check, to be compared below with the saved reading; a move that was
    // not undone would show as "N MAIN" against "MAIN".
    name_after = r.parse.chosen_street.name;
    EXPECT_EQ(r.words.ews_hit, c.hit);
    return found;
  });
  EXPECT_EQ(result, c.result) << db.log();
  const thread_record& r = *current_record();
  EXPECT_EQ(name_after, r.parse.chosen_saved.name) << "the single reading is in place again";
  // A failed count also returns 0, so the cases without a hit prove something only when no failure
  // was flagged.
  EXPECT_EQ(r.data_failure, 0) << db.log();
}

INSTANTIATE_TEST_SUITE_P(Streets, EwsCheck, testing::ValuesIn(kCheckCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Quotes and backslashes of a street reach the statement as literals.
TEST(EwsCount, TextsAreEscapedLiterals) {
  // The same rows as above, but asked directly, without matching an address first.
  const strategy_test::private_universe db(ews_universe());
  EXPECT_EQ(ews_count("10001", "", "O'BRIEN", "", ""), 1) << db.log();
  // The C++ text holds a single backslash; the row is found only if it comes through both the load
  // and the query unchanged.
  EXPECT_EQ(ews_count("10001", "", "BACK\\SLASH", "ST", ""), 1) << db.log();
  // Taken as a literal this is just a name that no row has, giving 0; quotes that ended the
  // literal early would change the statement.
  EXPECT_EQ(ews_count("10001", "", "O' OR ''='", "", ""), 0) << db.log();
  // NEWCOMB is listed with the suffix ST, so leaving the suffix empty must not find it.
  EXPECT_EQ(ews_count("10001", "", "NEWCOMB", "", ""), 0) << "an empty suffix is NULL, not any";
}

}  // namespace

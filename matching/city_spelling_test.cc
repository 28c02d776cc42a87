// Spelling variants of city texts, word and prefix replacement, and the
// comma lists of the city detail cut at whole items.
#include "matching/city_spelling.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/city_detail.h"

namespace {

struct VariantCase {
  const char* name;
  const char* text;
  const char* state;
  const char* variant;  // "" when none
};

// The search stops at the first table row that applies, so each text has one expected result. GEO
// WMS becomes GEORGE WMS: the row for GEO applies first, and WMS stays because the result is not
// run through the table again. IVY gives I_Y by the three-letter rule, for which ABBY is too long.
const VariantCase kVariantCases[] = {
    {"BtonInFlorida", "BTON", "FL", "BRADENTON"},
    {"BtonElsewhereStays", "BTON", "GA", ""},
    {"CentportInPennsylvania", "CENTPORT", "PA", "CENTERPORT"},
    {"CentownInMissouri", "CENTOWN", "MO", "CENTERTOWN"},
    {"CenviewInMissouri", "CENVIEW", "MO", "CENTERVIEW"},
    {"ColeharbInNorthDakota", "COLEHARB", "ND", "COLEHARBOR"},
    {"ColdspngInTexas", "COLDSPNG", "TX", "COLDSPRING"},
    {"SohamptonAnywhere", "SOHAMPTON", "NY", "SOUTHAMPTON"},
    {"NohamptonAnywhere", "NOHAMPTON", "MA", "NORTHAMPTON"},
    {"StandardSuffixSpeltOut", "PT", "NY", "POINT"},
    {"ThreeLettersEndingInY", "IVY", "VA", "I_Y"},
    {"FourLettersEndingInYStay", "ABBY", "VA", ""},
    {"WordReplaced", "NO TONAWANDA", "NY", "NORTH TONAWANDA"},
    {"WordReplacedInTheMiddle", "ST JOS HILL", "MO", "ST JOSEPH HILL"},
    {"PrefixReplaced", "CHASVILLE", "WV", "CHARLESVILLE"},
    {"EarlierWordOfTheOrderWins", "GEO WMS", "NY", "GEORGE WMS"},
    {"SpringsBeforeSpring", "COLORADO SPGS", "CO", "COLORADO SPRINGS"},
    {"WholeTextCinti", "CINTI", "OH", "CINCINNATI"},
    {"WholeTextWithSlash", "MONROE/FRENCHTOWN MALL", "MI", "MONROE"},
    {"WholeTextSplitIntoWords", "AUSABLEFORKS", "NY", "AU SABLE FORKS"},
    {"FairlessHills", "FAIRLESSHILLS", "PA", "FAIRLESS HILLS"},
    {"NoRuleApplies", "BUFALO", "NY", ""},
};

class CitySpellingVariant : public testing::TestWithParam<VariantCase> {};

TEST_P(CitySpellingVariant, FirstRuleThatApplies) {
  const VariantCase& c = GetParam();
  // Starts as junk so that a call returning 0 without clearing out fails the text comparison.
  char out[64] = "junk";
  EXPECT_EQ(city_spelling_variant(c.text, out, sizeof out, c.state), c.variant[0] != '\0' ? 1 : 0);
  EXPECT_STREQ(out, c.variant);
}

// The lambda makes the case name part of the test name, so names must be unique within their table
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, CitySpellingVariant, testing::ValuesIn(kVariantCases),
                         [](const auto& i) { return std::string(i.param.name); });

// BRADENTON needs 10 bytes with its terminator and out has 6. The variant is first built whole in
// a separate buffer, so it is the final copy that fails, and it empties out.
TEST(CitySpellingVariantLimits, AVariantThatDoesNotFitIsNone) {
  char out[6] = "junk";
  EXPECT_EQ(city_spelling_variant("BTON", out, sizeof out, "FL"), 0);
  EXPECT_STREQ(out, "");
}

struct ReplaceCase {
  const char* name;
  const char* text;
  const char* word;
  const char* replacement;
  const char* out;  // "" when nothing was replaced
};

// NOBLE NO both begins with the word and contains it; whole words are tried first, so only the
// last one changes. NOTONAWANDA takes the prefix path, which adds no blank. ANNO passes the
// substring check but matches neither way.
const ReplaceCase kReplaceCases[] = {
    {"WholeWord", "NO TONAWANDA", "NO", "NORTH", "NORTH TONAWANDA"},
    {"LastWord", "LAKE GEO", "GEO", "GEORGE", "LAKE GEORGE"},
    {"WordBeatsPrefix", "NOBLE NO", "NO", "NORTH", "NOBLE NORTH"},
    {"Prefix", "NOTONAWANDA", "NO", "NORTH", "NORTHTONAWANDA"},
    {"InsideAWordOnly", "ANNO", "NO", "NORTH", ""},
    {"Absent", "BUFFALO", "NO", "NORTH", ""},
};

class ReplaceWordOrPrefix : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceWordOrPrefix, ReplacesAWordElseAPrefix) {
  const ReplaceCase& c = GetParam();
  char out[64] = "junk";
  EXPECT_EQ(replace_word_or_prefix(c.text, c.word, c.replacement, out, sizeof out), c.out[0] != '\0' ? 1 : 0);
  EXPECT_STREQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReplaceWordOrPrefix, testing::ValuesIn(kReplaceCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ReplaceWordOrPrefixLimits, AResultThatDoesNotFitIsNone) {
  char out[8] = "junk";
  EXPECT_EQ(replace_word_or_prefix("NO TONAWANDA", "NO", "NORTH", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

struct ListCase {
  const char* name;
  const char* list;
  std::size_t size;
  const char* out;
  int items;
};

// The size counts the terminator. With 9 bytes, 8 characters would fit and 12,345,6789 would end
// in 6, a different key, so the copy stops at 12,345. With 7 bytes those 6 characters fit exactly.
const ListCase kListCases[] = {
    {"Fits", "12,345,6", 16, "12,345,6", 3},
    {"CutAfterTheLastWholeKey", "12,345,6789", 9, "12,345", 2},
    {"CutRightAtAComma", "12,345,6789", 7, "12,345", 2},
    {"FirstKeyTooLong", "123456789", 4, "", 0},
    {"Empty", "", 4, "", 0},
};

class CommaListCopy : public testing::TestWithParam<ListCase> {};

TEST_P(CommaListCopy, NeverCutsAKey) {
  const ListCase& c = GetParam();
  // Must hold the largest size in the table, 16, because the call is given the case's size and not
  // the array's.
  char out[32];
  EXPECT_EQ(copy_comma_list(out, c.size, c.list), c.items);
  EXPECT_STREQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Lists, CommaListCopy, testing::ValuesIn(kListCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

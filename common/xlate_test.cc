// Lookups in the Publication 28 tables: exact, by kind, by sound.
#include "common/xlate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Row numbers count from 1 and 0 means not found, so 0 becomes "(none)" here and is not passed on
// to xlate_row.
std::string word_of(pub28_table_id table, int number) {
  return number == 0 ? std::string("(none)") : std::string(xlate_row(table, number).word);
}

// Rows that share a value look the same through this helper: a lookup case shows which value was
// reached, not which spelling led to it.
std::string value_of(pub28_table_id table, int number) {
  return number == 0 ? std::string("(none)") : std::string(xlate_row(table, number).value);
}

struct FindCase {
  const char* name;
  const char* word;
  // As the cases show, 'P' finds CALLE, URB and LA alike, 'U' finds URB and LA but not CALLE, 'N'
  // finds DEL but not URB, and '*' finds CALLE but not LA.
  char filter;
  const char* found;  // the row's word, or "(none)"
};

// pr_words holds CALLE ('P'), URB ('U') and LA ('N').
constexpr FindCase kFindCases[] = {
    {"PrefixWordWithFilterP", "CALLE", 'P', "CALLE"},
    {"FilterPTakesEveryKind", "URB", 'P', "URB"},
    {"FilterPTakesArticles", "LA", 'P', "LA"},
    {"FilterUSkipsStreetPrefixes", "CALLE", 'U', "(none)"},
    {"FilterUTakesUrbanizationWords", "URB", 'U', "URB"},
    {"FilterUTakesArticles", "LA", 'U', "LA"},
    {"FilterNTakesOnlyArticles", "URB", 'N', "(none)"},
    {"FilterNArticle", "DEL", 'N', "DEL"},
    {"FilterStarSkipsArticles", "LA", '*', "(none)"},
    {"FilterStarTakesPrefixes", "CALLE", '*', "CALLE"},
    {"PunctuationInWord", "C/", 'P', "C/"},
    {"LowerCaseIsNotFound", "calle", 'P', "(none)"},
    {"PrefixOfAWordIsNotFound", "CALL", 'P', "(none)"},
    {"FirstCharacterNotALetter", "1ST", 'P', "(none)"},
    {"EmptyWord", "", 'P', "(none)"},
};

// The parameterized tests run under the name Cases/XlateFind, so the plain TEST named XlateFind
// further down does not clash with this fixture.
class XlateFind : public testing::TestWithParam<FindCase> {};

TEST_P(XlateFind, FindsByKind) {
  const FindCase& c = GetParam();
  EXPECT_EQ(word_of(PUB28_PR_WORDS, xlate_find(PUB28_PR_WORDS, c.word, c.filter)), c.found);
}

// The name field becomes the end of the test's name, so GoogleTest needs it to be unique in the
// table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XlateFind, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XlateFind, NullWordIsNotFound) { EXPECT_EQ(xlate_find(PUB28_PR_WORDS, nullptr, 'P'), 0); }

struct LookupCase {
  const char* name;
  pub28_table_id table;
  const char* word;
  // Lets a word without a row of its own match by sound: ARKADE gives "(none)" when this is false
  // and ARC when it is true.
  bool sound_alike;
  // Needed for a word that begins with a digit: 3RD gives THIRD when this is true and "(none)"
  // when it is false.
  bool digit_index;
  const char* value;  // the row's value, or "(none)"
};

constexpr LookupCase kLookupCases[] = {
    {"Exact", PUB28_SUFFIX_VARIANTS, "AVENU", false, false, "AVE"},
    {"FirstRowOfALetter", PUB28_SUFFIX_VARIANTS, "ALLEE", false, false, "ALY"},
    {"LastRowOfTheTable", PUB28_SUFFIX_VARIANTS, "XRDS", false, false, "XRDS"},
    {"ExactOnlyWithoutSound", PUB28_SUFFIX_VARIANTS, "ARKADE", false, false, "(none)"},
    {"DigitWithDigitIndex", PUB28_ORDINAL_WORDS, "3RD", false, true, "THIRD"},
    {"TwoDigitOrdinal", PUB28_ORDINAL_WORDS, "12TH", false, true, "TWELFTH"},
    {"DigitWithoutDigitIndex", PUB28_ORDINAL_WORDS, "3RD", false, false, "(none)"},
    {"OrdinalWord", PUB28_ORDINAL_WORDS, "TWELFTH", false, true, "12TH"},
    {"OrdinalWordsAreNotSorted", PUB28_ORDINAL_WORDS, "FIFTEENTH", false, false, "15TH"},
    {"NotALetter", PUB28_SUFFIX_VARIANTS, "#AVE", false, false, "(none)"},
    {"EmptyWord", PUB28_SUFFIX_VARIANTS, "", true, false, "(none)"},
    // By sound: the one variant whose keys agree and whose similarities add
    // up to 150 or more (ARC: 83 + 83).
    {"SoundAlike", PUB28_SUFFIX_VARIANTS, "ARKADE", true, false, "ARC"},
    {"SoundAlikeLongWord", PUB28_SUFFIX_VARIANTS, "BOULEVRD", true, false, "BLVD"},
    {"SoundAlikeExactWordScoresHighest", PUB28_SUFFIX_VARIANTS, "PARKWAY", true, false, "PKWY"},
    // FORGE (FRG) and FORKS (FRKS) both score 160: ambiguous.
    {"SoundAlikeAmbiguous", PUB28_SUFFIX_VARIANTS, "FORKE", true, false, "(none)"},
    // BLFS and BLUF tie at 150 with different values; BLUFF, later, scores 154.
    {"SoundAlikeHigherScoreClearsATie", PUB28_SUFFIX_VARIANTS, "BLFF", true, false, "BLF"},
    // ARC agrees by sound but scores 142.
    {"SoundAlikeBelow150", PUB28_SUFFIX_VARIANTS, "AREC", true, false, "(none)"},
    {"SoundAlikeNoKeyAgrees", PUB28_SUFFIX_VARIANTS, "AXXXX", true, false, "(none)"},
};

class XlateLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(XlateLookup, FindsTheRow) {
  const LookupCase& c = GetParam();
  // A tie and a plain miss both come back as row 0, so FORKE (two best rows) and AXXXX (no row)
  // expect the same "(none)".
  EXPECT_EQ(value_of(c.table, xlate_lookup(c.table, c.word, c.sound_alike, c.digit_index)), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, XlateLookup, testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every row is found by its own word, in every table.
TEST(XlateLookup, EveryRowIsFoundByItsWord) {
  for (int t = 0; t < PUB28_TABLE_COUNT; ++t) {
    const auto table = static_cast<pub28_table_id>(t);
    SCOPED_TRACE(pub28_tables[t].name);
    for (int i = 0; i < pub28_tables[t].count; ++i) {
      const char* word = pub28_tables[t].rows[i].word;
      // Sound is off so that only an exact match counts, and the digit index is on so that rows
      // such as 3RD can be reached. Two rows of one table with the same word would fail here,
      // since one lookup cannot return both numbers.
      EXPECT_EQ(xlate_lookup(table, word, false, true), i + 1) << word;
      // xlate_find has no digit index, so a row whose word does not start with A to Z is expected
      // to give 0. Filter 'P' keeps the row's kind from hiding it.
      EXPECT_EQ(xlate_find(table, word, 'P'), word[0] >= 'A' && word[0] <= 'Z' ? i + 1 : 0) << word;
    }
  }
}

struct ValueCase {
  const char* name;
  pub28_table_id table;
  const char* word;
  // The return value of xlate_value: the kind of the row found, or 0 when there is none.
  char kind;
  // JARDINES gives JARDS, the first entry of its value, but JARD gives itself although its value
  // also starts with JARDS. A word with an empty value gives itself, and a word not found gives
  // "".
  const char* standard;
  const char* value;  // nullptr when not found
};

constexpr ValueCase kValueCases[] = {
    {"StandardIsTheWholeValue", PUB28_PR_WORDS, "C/", 'P', "CALLE", "CALLE"},
    {"StandardIsTheStartOfTheValue", PUB28_PR_WORDS, "JARDINES", 'U', "JARDS", "JARDS,JARD,JARDIN"},
    {"StandardOfFiveCharacters", PUB28_PR_WORDS, "PSO", 'U', "PASEO", "PASEO,PASEOS"},
    {"WordIsItsOwnStandard", PUB28_PR_WORDS, "JARD", 'U', "JARD", "JARDS,JARDIN,JARDINES"},
    {"WordWithoutValue", PUB28_PR_WORDS, "CALLE", 'P', "CALLE", ""},
    {"Article", PUB28_PR_WORDS, "LOS", 'N', "LOS", ""},
    {"SpanishDirectional", PUB28_PR_SPANISH_WORDS, "NOROESTE", 'D', "NW", "NW"},
    {"SpanishDesignatorWithoutNumber", PUB28_PR_SPANISH_WORDS, "OFICINA", 'X', "OFC*", "OFC*"},
    {"NotFound", PUB28_PR_WORDS, "LUNA", 0, "", nullptr},
};

class XlateValue : public testing::TestWithParam<ValueCase> {};

TEST_P(XlateValue, GivesStandardFormValueAndKind) {
  const ValueCase& c = GetParam();
  // Both outputs start as junk, so the NotFound case proves that a miss overwrites them, with ""
  // and nullptr, instead of leaving them alone.
  char standard[XLATE_WORD_SIZE] = "junk";
  const char* value = "junk";
  EXPECT_EQ(xlate_value(c.table, c.word, standard, &value), c.kind);
  EXPECT_STREQ(standard, c.standard);
  if (c.value == nullptr) {
    EXPECT_EQ(value, nullptr);
  } else {
    EXPECT_STREQ(value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, XlateValue, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The Spanish prefix words and articles of Puerto Rico names.
#include "common/pr_prefix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LenCase {
  const char* name;
  const char* text;
  // CALLE DE LA LUNA gives 12: 6 for CALLE and its blank, 3 for DE and 3 for LA. A prefix word
  // alone gives -1, but a last article counts as the name, so CALLE LA gives 6.
  int street;  // pr_street_prefix_len
  // An article can't be the name here, so URB LA and DE LA give -1 where the street function gives
  // 4 and 3. CALLE is not skipped and gives 0.
  int urb;     // pr_urb_prefix_len
};

constexpr LenCase kLenCases[] = {
    {"StreetPrefixAndArticles", "CALLE DE LA LUNA", 12, 0},
    {"StreetPrefixAlone", "CALLE", -1, 0},
    {"StreetPrefixWithTrailingBlank", "CALLE ", -1, 0},
    // An article with nothing after it is the name.
    {"ArticleIsTheName", "CALLE LA", 6, 0},
    {"LastArticleIsTheName", "CALLE DE LA", 9, 0},
    {"StreetPrefixAndName", "AVENIDA PONCE", 8, 0},
    {"AbbreviatedPrefix", "C/ SOL", 3, 0},
    {"PrefixAsPartOfAWord", "CALLEJONES", 0, 0},
    {"NoPrefix", "LUNA", 0, 0},
    {"UrbanizationAndArticle", "URB LAS VEGAS", 8, 8},
    {"UrbanizationAlone", "URB", -1, -1},
    {"UrbanizationAndArticleOnly", "URB LA", 4, -1},
    {"ArticleFirst", "LA RAMBLA", 3, 3},
    {"ArticlesOnly", "DE LA", 3, -1},
    {"UrbanizationWord", "JARDINES DE CAPARRA", 12, 12},
    {"Empty", "", 0, 0},
};

class PrPrefixLen : public testing::TestWithParam<LenCase> {};

// Both functions get the same text, so each case also shows where their rules part.
TEST_P(PrPrefixLen, SkipsPrefixWordsAndArticles) {
  const LenCase& c = GetParam();
  EXPECT_EQ(pr_street_prefix_len(c.text), c.street);
  EXPECT_EQ(pr_urb_prefix_len(c.text), c.urb);
}

// The name field becomes part of the test's name, so GoogleTest needs it unique in the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrPrefixLen, testing::ValuesIn(kLenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// pr_prefix_len measures one word and counts the blank after it if there is one: 6 for CALLE LUNA,
// 5 for CALLE. The filter 'U' also accepts the article LAS, while 'N' accepts LAS but not URB.
TEST(PrPrefixLen, OfTheFirstWordByFilter) {
  EXPECT_EQ(pr_prefix_len("CALLE LUNA", 'P'), 6);
  EXPECT_EQ(pr_prefix_len("CALLE", 'P'), 5);
  EXPECT_EQ(pr_prefix_len("CALLE LUNA", 'U'), 0);
  EXPECT_EQ(pr_prefix_len("LAS VEGAS", 'U'), 4);
  EXPECT_EQ(pr_prefix_len("LAS VEGAS", 'N'), 4);
  EXPECT_EQ(pr_prefix_len("URB VEGAS", 'N'), 0);
  // The leading blank is not skipped: the word must start at the first character.
  EXPECT_EQ(pr_prefix_len(" CALLE", 'P'), 0);
  EXPECT_EQ(pr_prefix_len(nullptr, 'P'), 0);
  // A first word longer than any table word is not one.
  EXPECT_EQ(pr_prefix_len(std::string(200, 'C').c_str(), 'P'), 0);
}

struct AppendCase {
  const char* name;
  const char* street;
  const char* extra;
  const char* extra2;
  // 1 when one of the extras was joined to street, 0 when street stays as it was.
  int result;
  const char* street_after;
  // The extra that was joined comes back empty; the other one keeps its text, as both do when
  // nothing is joined.
  const char* extra_after;
  const char* extra2_after;
};

constexpr AppendCase kAppendCases[] = {
    {"ExtraWord", "CALLE", "1", "B", 1, "CALLE 1", "", "B"},
    {"SecondExtraWhenNoExtra", "CALLE", "", "B", 1, "CALLE B", "", ""},
    {"PrefixAndArticle", "CALLE DE", "LA", "", 0, "CALLE DE", "LA", ""},
    {"NameHasMoreThanPrefixWords", "CALLE LUNA", "1", "", 0, "CALLE LUNA", "1", ""},
    {"NoPrefix", "LUNA", "1", "", 0, "LUNA", "1", ""},
    {"NothingToAppend", "CALLE", "", "", 0, "CALLE", "", ""},
    // 5 + 1 + 22 = 28 characters fit; 29 do not, and extra2 is not tried.
    {"LongestName", "CALLE", "ABCDEFGHIJKLMNOPQRSTUV", "", 1, "CALLE ABCDEFGHIJKLMNOPQRSTUV", "", ""},
    {"TooLong", "CALLE", "ABCDEFGHIJKLMNOPQRSTUVW", "B", 0, "CALLE", "ABCDEFGHIJKLMNOPQRSTUVW", "B"},
    {"SecondExtraTooLong", "CALLE", "", "ABCDEFGHIJKLMNOPQRSTUVW", 0, "CALLE", "", "ABCDEFGHIJKLMNOPQRSTUVW"},
};

class PrNameAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(PrNameAppend, CompletesANameOfPrefixWords) {
  const AppendCase& c = GetParam();
  char street[PR_STREET_NAME_MAX + 1];
  std::snprintf(street, sizeof street, "%s", c.street);
  std::string extra = c.extra;
  std::string extra2 = c.extra2;
  EXPECT_EQ(pr_name_append(street, sizeof street, extra.data(), extra2.data()), c.result);
  EXPECT_STREQ(street, c.street_after);
  // The call empties the joined extra in place through data(). The std::string keeps its old size,
  // so only a comparison that stops at the terminator sees it as empty.
  EXPECT_STREQ(extra.c_str(), c.extra_after);
  EXPECT_STREQ(extra2.c_str(), c.extra2_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrNameAppend, testing::ValuesIn(kAppendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// CALLE, a blank and 123 make 9 characters, which leaves no room for the terminator; with 12 there
// are 8 and they fit. The refused call comes first and must leave street whole, or the second
// would not start from CALLE.
TEST(PrNameAppend, KeepsToTheCallersBuffer) {
  char street[9] = "CALLE";  // room for 8 characters
  char extra[] = "12";
  char longer[] = "123";
  EXPECT_EQ(pr_name_append(street, sizeof street, longer, nullptr), 0);
  EXPECT_STREQ(street, "CALLE");
  EXPECT_EQ(pr_name_append(street, sizeof street, extra, nullptr), 1);
  EXPECT_STREQ(street, "CALLE 12");
  EXPECT_EQ(pr_name_append(nullptr, 0, extra, nullptr), 0);
}

struct ValueCase {
  const char* name;
  const char* word;
  int flags;
  char kind;
  const char* standard;
  const char* value;  // "(none)" when not found
};

constexpr ValueCase kValueCases[] = {
    {"UrbanizationWord", "JARDINES", PR_WORDS, 'U', "JARDS", "JARDS,JARD,JARDIN"},
    {"StreetPrefix", "C/", PR_WORDS, 'P', "CALLE", "CALLE"},
    {"SpanishNeedsItsFlag", "NORTE", PR_WORDS, 0, "", "(none)"},
    {"SpanishDirectional", "NORTE", PR_SPANISH_WORDS, 'D', "N", "N"},
    {"SpanishDesignator", "PISO", PR_WORDS | PR_SPANISH_WORDS, 'X', "FL", "FL"},
    // SO is no pr_words word: the Spanish table gives southwest.
    {"SpanishSouthwest", "SO", 0x1f, 'D', "SW", "SW"},
    {"PrWordsFirst", "URB", 0x1f, 'U', "URB", "URBANIZACION"},
    {"NotFound", "LUNA", 0x1f, 0, "", "(none)"},
    {"NoFlags", "URB", 0, 0, "", "(none)"},
};

class PrWordValue : public testing::TestWithParam<ValueCase> {};

TEST_P(PrWordValue, GivesValueKindAndStandard) {
  const ValueCase& c = GetParam();
  // Both outputs start with values that no case expects, so a lookup that finds nothing must clear
  // them to pass.
  char kind = '?';
  char standard[XLATE_WORD_SIZE] = "junk";
  const char* value = pr_word_value(c.word, c.flags, &kind, standard);
  // A std::string can't be built from a null pointer, and a table value may be empty, so not found
  // gets a text of its own.
  EXPECT_EQ(value == nullptr ? std::string("(none)") : std::string(value), c.value);
  EXPECT_EQ(kind, c.kind);
  EXPECT_STREQ(standard, c.standard);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrWordValue, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// '*' accepts the street prefix CALLE but not the article LA, which needs 'N'.
TEST(PrWordFind, ByKind) {
  EXPECT_NE(pr_word_find("CALLE", '*'), 0);
  EXPECT_EQ(pr_word_find("LA", '*'), 0);
  EXPECT_NE(pr_word_find("LA", 'N'), 0);
  EXPECT_EQ(pr_word_find(nullptr, 'P'), 0);
}

}  // namespace

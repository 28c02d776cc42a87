/*
 * Checks the firm word table itself and then the functions that read it. The table tests hold the
 * data to the shape the lookups build on: clean comma lists and rows grouped by first letter. Case
 * tables then pin the hits and the different kinds of miss of each function. The last test runs
 * the whole table through firm_word_known and both lookups, so that the set cannot drift from the
 * scans it stands for.
 */
#include "common/firm_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/thread_context.h"

namespace {

// Every row: a word of capitals, a list without empty elements or blanks
// around its commas, and multi-word forms only in rows of kind 1 or 2.
TEST(FirmWordTable, RowsAreWellFormed) {
  int multi_word_rows = 0;
  for (const firm_word_row& row : firm_word_table) {
    SCOPED_TRACE(row.word);
    const std::string_view list = row.abbreviations;
    ASSERT_FALSE(list.empty());
    EXPECT_NE(list.front(), ',');
    EXPECT_NE(list.back(), ',');
    EXPECT_EQ(list.find(",,"), std::string_view::npos);
    EXPECT_EQ(list.find(" ,"), std::string_view::npos);
    EXPECT_EQ(list.find(", "), std::string_view::npos);
    // Digits are refused as well, which is why the digit groups of the index are empty and an
    // ordinal such as 3RD cannot be the word of a row.
    for (const char* c = row.word; *c != '\0'; ++c) EXPECT_TRUE(*c >= 'A' && *c <= 'Z');
    const bool multi_word = list.find(' ') != std::string_view::npos;
    // This holds in both directions: a blank in the list demands a kind other than plain, and such
    // a kind demands a blank. It does not tell kind 1 from kind 2.
    EXPECT_EQ(multi_word, row.kind != FIRM_WORD_PLAIN);
    multi_word_rows += multi_word;
  }
  // A new row with a multi-word form has to raise this count.
  EXPECT_EQ(multi_word_rows, 6);
}

// The index bounds every letter's rows; the digit groups are empty.
TEST(FirmWordTable, IndexBoundsEachGroup) {
  EXPECT_EQ(firm_word_index[0], 0);
  EXPECT_EQ(firm_word_index[firm_word_group('A')], 0);
  EXPECT_EQ(firm_word_index[FIRM_WORD_GROUPS], FIRM_WORD_ROWS);
  for (char d = '0'; d <= '9'; ++d) {
    EXPECT_EQ(firm_word_index[firm_word_group(d)], firm_word_index[firm_word_group(d) + 1]);
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    const int g = firm_word_group(c);
    // Only the first letter is checked, not the order within a group, because the lookups scan a
    // group from end to end and need no sorting.
    for (int r = firm_word_index[g]; r < firm_word_index[g + 1]; ++r) EXPECT_EQ(firm_word_table[r].word[0], c);
  }
  // Z has no words.
  EXPECT_EQ(firm_word_index[firm_word_group('Z')], firm_word_index[firm_word_group('Z') + 1]);
}

struct LookupCase {
  const char* name;
  const char* word;
  const char* list;
  int kind;  // -2: left unwritten
};

// A miss shows in two ways: -1 when the word's group was scanned, even an empty one as for 3RD,
// and -2 when the first character has no group.
constexpr LookupCase kLookups[] = {
    {"FirstRow", "ABACUS", "ABCS", 0},
    {"Plain", "ACCOUNTING", "ACCTG,ACCTNG,ACTG", 0},
    {"ThreeWordForms", "BARBEQUE", "BBQ,BAR B Q,BAR BQ,BARBQUE", 2},
    {"TwoWordForms", "RAILROAD", "RR,R R", 1},
    {"DoctorListedTwice", "MD", "DOCTOR,DR,DO,DR,M D,PH D", 1},
    {"OutOfOrderRow", "COLLECTABLE", "CLLCTABL,CLLCTBL", 0},
    {"MisspeltWordOfItsOwn", "SERVIC", "SVC,SERV,SRV,SERVICE", 0},
    {"LastRow", "YOUTH", "YTH", 0},
    {"NoRow", "ACME", "", -1},
    {"PrefixOfAWordIsNoRow", "ACCOUNTIN", "", -1},
    {"DigitGroupIsEmpty", "3RD", "", -1},
    {"LowerCaseIsNoGroup", "accounting", "", -2},
    {"EmptyWord", "", "", -2},
};

class FirmWordLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(FirmWordLookup, ListAndKind) {
  const LookupCase& c = GetParam();
  // firm_word_lookup never writes -2 itself for a miss, and no row kind is negative, so finding it
  // afterwards shows that *kind was left alone.
  int kind = -2;
  EXPECT_STREQ(firm_word_lookup(c.word, &kind), c.list);
  EXPECT_EQ(kind, c.kind);
}

// The name field becomes part of the test name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Words, FirmWordLookup, testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

struct AbbreviationCase {
  const char* abbreviation;
  const char* word;  // nullptr: no row
};

// The AC case depends on row order: moving ACCOUNTANT ahead of ACCOUNT in the table would change
// the answer.
constexpr AbbreviationCase kAbbreviations[] = {
    {"ACCTG", "ACCOUNTING"},
    {"AC", "ACCOUNT"},  // ACCOUNTANT lists it too, later
    {"CO OP", "COOPERATIVE"},
    {"BBQ", "BARBEQUE"},
    {"ACCOUNTING", nullptr},  // a word, not an abbreviation
    {"XRD", "XROAD"},
    {"ZZZ", nullptr},
    {"", nullptr},
};

TEST(FirmAbbreviationLookup, FirstRowListingTheWord) {
  for (const AbbreviationCase& c : kAbbreviations) {
    SCOPED_TRACE(c.abbreviation);
    const firm_word_row* row = firm_abbreviation_lookup(c.abbreviation);
    if (c.word == nullptr) {
      EXPECT_EQ(row, nullptr);
    } else {
      // The assertion ends the test on a null row, before the next line reads through it.
      ASSERT_NE(row, nullptr);
      EXPECT_STREQ(row->word, c.word);
    }
  }
}

struct NormalizeCase {
  const char* word;
  int puerto_rico;
  int score;
};

// LA stands twice to show the flag alone moving it from 0 to 80. THE and ST are in no legal-form
// list, so their 80 comes from city_prefix_word. CORPORATION gives 0 because CORP has to match the
// whole word.
constexpr NormalizeCase kNormalize[] = {
    {"LLC", 0, 80},         {"LTD", 0, 80},          {"LIMITED", 0, 80}, {"CO", 0, 80},
    {"CORP", 0, 80},        {"COMPANY", 0, 80},      {"INC", 0, 80},     {"AND", 0, 80},
    {"&", 0, 80},           {"THE", 0, 80},          {"ST", 0, 80},      {"LA", 0, 0},
    {"LA", 1, 80},          {"CORPORATION", 0, 0},   {"INCORPORATED", 0, 0}, {"LLP", 0, 0},
    {"SMITH", 0, 0},        {"", 0, 0},
};

TEST(FirmWordNormalize, LegalFormsJoiningAndPrefixWords) {
  common_thread_context& ctx = thread_common_context();
  // The flag belongs to the thread and outlives this test, so it is put back at the end. The loop
  // uses EXPECT, which lets a failed case still reach that step.
  const int saved = ctx.puerto_rico;
  for (const NormalizeCase& c : kNormalize) {
    SCOPED_TRACE(std::string(c.word) + (c.puerto_rico ? " (Puerto Rico)" : ""));
    ctx.puerto_rico = c.puerto_rico;
    EXPECT_EQ(firm_word_normalize(c.word), c.score);
  }
  ctx.puerto_rico = saved;
}

struct OrdinalCase {
  const char* word1;
  const char* word2;
  int equal;
};

// SMITH with itself gives 0, since equality counts only between listed ordinals; 6TH and VI lie
// past the five.
constexpr OrdinalCase kOrdinals[] = {
    {"3RD", "III", 1}, {"III", "3", 1},   {"1ST", "I", 1},   {"5TH", "V", 1},     {"2ND", "2ND", 1},
    {"6TH", "VI", 0},  {"3RD", "2ND", 0}, {"IV", "VI", 0},   {"SMITH", "SMITH", 0}, {"3RD", "THIRD", 0},
};

TEST(FirmOrdinalEqual, OrdinalsOneToFive) {
  for (const OrdinalCase& c : kOrdinals) {
    SCOPED_TRACE(std::string(c.word1) + " " + c.word2);
    EXPECT_EQ(ordinal_equal(c.word1, c.word2), c.equal);
  }
}

// The set answers as the two lookups do: for every word and abbreviation
// of the table (an abbreviation of another group's letter, MD of DOCTOR,
// is known only through its own row) and for words of no row.
TEST(FirmWordKnown, AgreesWithTheLookups) {
  std::vector<std::string> words = {"SMITH", "", "ZZZ", "M D", "1ST", "&"};
  for (const firm_word_row& row : firm_word_table) {
    words.emplace_back(row.word);
    std::string list = row.abbreviations;
    // For "RR,R R" the first pass takes "RR" and the second starts at 3, finds no comma and takes
    // "R R" to the end. The step then wraps start to 0, which does no harm because the condition
    // stops the loop first.
    for (std::size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
      comma = list.find(',', start);
      words.push_back(list.substr(start, comma - start));
    }
  }
  for (const std::string& w : words) {
    int kind = 0;
    // A non-empty list can stand for a hit because the table has no row with an empty one.
    const bool by_lookup = *firm_word_lookup(w.c_str(), &kind) != '\0' || firm_abbreviation_lookup(w.c_str()) != nullptr;
    EXPECT_EQ(firm_word_known(w), by_lookup) << w;
  }
}

}  // namespace

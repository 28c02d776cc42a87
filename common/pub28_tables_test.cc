// The Publication 28 word tables: their shape, and their agreement with
// Appendices C1 and C2 of Publication 28.
#include "common/pub28_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "common/pub28_words.h"

namespace {

struct c1_row {
  const char* primary;   // primary street suffix name
  const char* variant;   // commonly used suffix or abbreviation
  const char* standard;  // standard suffix abbreviation
};
constexpr c1_row kAppendixC1[] = {
#include "common/testdata/pub28_c1.inc"
};

struct c2_row {
  const char* description;
  const char* abbreviation;
  int no_range;  // 1: takes no secondary range
};
constexpr c2_row kAppendixC2[] = {
#include "common/testdata/pub28_c2.inc"
};

// Where this system's tables differ from the October 2023 appendices on
// purpose, with the reason. Every other row must agree.
const std::map<std::string, std::string> kC1VariantsNotFollowed = {
    // That edition added TRAILER as a street suffix; here TRAILER and TRLR
    // stay unit designators (ams_xlate with XLATE_UNIT gives TRLR).
    {"TRAILER", "TRLR is a unit designator here"},
    {"TRLR", "TRLR is a unit designator here"},
    {"TRLRS", "TRLR is a unit designator here"},
    // C1 lists MDW under MEADOWS too; MDW is the standard form of MEADOW and
    // stays its own.
    {"MDW", "MDW is the standard form of MEADOW"},
};
const std::map<std::string, std::string> kC2DescriptionsNotFollowed = {
    {"KEY", "KEY is a street suffix (KY) here, not a unit designator"},
};
// Standard designators whose full word is not the C2 description.
const std::map<std::string, std::string> kC2FullWordsNotFollowed = {
    // HANGER and HANGAR both read as HNGR; the full word keeps HANGAR.
    {"HNGR", "the full word of HNGR is HANGAR"},
};

TEST(Pub28Tables, RowCountsAreThoseOfTheTables) {
  const std::map<std::string, int> expected = {
      {"suffix_variants", 564}, {"suffix_words", 202},   {"unit_variants", 42},
      {"unit_words", 17},       {"directional_variants", 18}, {"directional_words", 10},
      {"ordinal_words", 40},    {"pr_words", 101},       {"pr_spanish_words", 12},
  };
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(PUB28_TABLE_COUNT));
  for (const pub28_table& t : pub28_tables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.count, expected.at(t.name));
  }
}

// The lookups search the rows from the first to the last of a word's first
// character: each character's rows stand together, but in the ordinal
// table, which keeps numeric order (1ST, 2ND, ... 10TH; FIRST, SECOND...).
TEST(Pub28Tables, RowsOfOneFirstCharacterStandTogether) {
  for (const pub28_table& t : pub28_tables) {
    if (&t == &pub28_tables[PUB28_ORDINAL_WORDS]) continue;
    SCOPED_TRACE(t.name);
    std::set<char> closed;
    for (int i = 0; i < t.count; ++i) {
      const char first = t.rows[i].word[0];
      if (i > 0 && t.rows[i - 1].word[0] != first) {
        closed.insert(t.rows[i - 1].word[0]);
        EXPECT_EQ(closed.count(first), 0u) << t.rows[i].word;
      }
    }
  }
}

TEST(Pub28Tables, VariantTablesAreSortedWithoutDuplicates) {
  for (pub28_table_id id : {PUB28_SUFFIX_VARIANTS, PUB28_SUFFIX_WORDS, PUB28_UNIT_VARIANTS,
                            PUB28_DIRECTIONAL_VARIANTS, PUB28_PR_WORDS}) {
    const pub28_table& t = pub28_tables[id];
    SCOPED_TRACE(t.name);
    for (int i = 1; i < t.count; ++i) {
      EXPECT_LT(std::strcmp(t.rows[i - 1].word, t.rows[i].word), 0) << t.rows[i].word;
    }
  }
}

TEST(Pub28Tables, WordsAndValuesFitTheLookupBuffers) {
  for (const pub28_table& t : pub28_tables) {
    SCOPED_TRACE(t.name);
    for (int i = 0; i < t.count; ++i) {
      EXPECT_GT(std::strlen(t.rows[i].word), 0u);
      EXPECT_LT(std::strlen(t.rows[i].word), static_cast<std::size_t>(XLATE_WORD_SIZE)) << t.rows[i].word;
      EXPECT_LT(std::strlen(t.rows[i].value), static_cast<std::size_t>(XLATE_WORD_SIZE)) << t.rows[i].word;
      EXPECT_EQ(t.rows[i].attr, 0) << t.rows[i].word;
    }
  }
}

// Every variant's standard suffix has its full word; every standard suffix
// but FRT (written FRT is FT) is some variant's value.
TEST(Pub28Tables, SuffixVariantsAndStandardSuffixesAgree) {
  std::set<std::string> values;
  for (const XLATE_WORD& row : suffix_variants) {
    values.insert(row.value);
    EXPECT_NE(ams_suffix_word(row.value), nullptr) << row.word << " " << row.value;
  }
  std::set<std::string> standards;
  for (const XLATE_WORD& row : suffix_words) standards.insert(row.word);
  standards.erase("FRT");
  EXPECT_EQ(values, standards);
}

TEST(Pub28Tables, PuertoRicoWordsHaveValidKindsAndStandardFlags) {
  std::map<char, int> kinds;
  for (const XLATE_WORD& row : pr_words) {
    SCOPED_TRACE(row.word);
    ++kinds[row.kind];
    const int length = static_cast<int>(std::strlen(row.value));
    if (row.standard > 0) {
      // The standard form is the first element of the value's list.
      ASSERT_LE(row.standard, length);
      EXPECT_TRUE(row.value[row.standard] == '\0' || row.value[row.standard] == ',');
    } else {
      EXPECT_GE(row.standard, -1);
      if (row.standard == -1) {
        EXPECT_GT(length, 0);
      }
    }
  }
  EXPECT_EQ(kinds, (std::map<char, int>{{'U', 60}, {'P', 33}, {'N', 8}}));
  for (const XLATE_WORD& row : pr_spanish_words) {
    SCOPED_TRACE(row.word);
    EXPECT_TRUE(row.kind == 'X' || row.kind == 'D');
    EXPECT_EQ(row.standard, -1);
  }
}

// Appendix C1 walked row by row: each suffix form gives its standard suffix,
// and each standard suffix its primary name.
TEST(Pub28Tables, EverySuffixOfAppendixC1GivesItsStandardSuffix) {
  ASSERT_EQ(std::size(kAppendixC1), 502u);
  for (const c1_row& row : kAppendixC1) {
    SCOPED_TRACE(std::string(row.primary) + " " + row.variant + " " + row.standard);
    char kind = 0;
    int length = 0;
    const char* standard = ams_xlate(row.variant, XLATE_SUFFIX, &kind, &length);
    if (kC1VariantsNotFollowed.count(row.variant) != 0) {
      EXPECT_TRUE(standard == nullptr || std::strcmp(standard, row.standard) != 0)
          << "no longer an exception";
      continue;
    }
    ASSERT_NE(standard, nullptr);
    EXPECT_STREQ(standard, row.standard);
    EXPECT_EQ(kind, 'S');
    if (std::strcmp(row.primary, "ANEX") == 0) continue;  // C1 misprints ANNEX here
    if (std::strcmp(row.primary, "TRAILER") == 0) continue;
    // A standard suffix of two primary names (PARK for PARK and PARKS) has
    // the full word of one of them.
    const char* full = ams_suffix_word(row.standard);
    ASSERT_NE(full, nullptr);
    const std::string primary = row.primary;
    EXPECT_TRUE(primary == full || primary == std::string(full) + "S") << full;
  }
}

// The entries that were typing slips against C1.
TEST(Pub28Tables, TypingSlipsFollowAppendixC1) {
  EXPECT_STREQ(ams_suffix_word("NCK"), "NECK");
  char kind = 0;
  int length = 0;
  EXPECT_STREQ(ams_xlate("CAUSWA", XLATE_SUFFIX, &kind, &length), "CSWY");
  EXPECT_EQ(ams_xlate("CAUSWAY", XLATE_SUFFIX, &kind, &length), nullptr);
  // The sound-alike lookup still knows the old spelling.
  EXPECT_STREQ(ams_xlate("CAUSWAY", XLATE_SUFFIX | XLATE_SOUND_ALIKE, &kind, &length), "CSWY");
}

TEST(Pub28Tables, EveryDesignatorOfAppendixC2GivesItsAbbreviation) {
  ASSERT_EQ(std::size(kAppendixC2), 24u);
  for (const c2_row& row : kAppendixC2) {
    SCOPED_TRACE(std::string(row.description) + " " + row.abbreviation);
    const std::string expected = std::string(row.abbreviation) + (row.no_range != 0 ? "*" : "");
    for (const char* written : {row.description, row.abbreviation}) {
      SCOPED_TRACE(written);
      char kind = 0;
      int length = 0;
      const char* standard = ams_xlate(written, XLATE_UNIT, &kind, &length);
      if (kC2DescriptionsNotFollowed.count(written) != 0) {
        EXPECT_EQ(standard, nullptr) << "no longer an exception";
        continue;
      }
      ASSERT_NE(standard, nullptr);
      EXPECT_EQ(standard, expected);
      EXPECT_EQ(kind, 'X');
      EXPECT_EQ(length, static_cast<int>(expected.size()));
    }
    const char* full = unit_word(row.abbreviation);
    if (full == nullptr || kC2DescriptionsNotFollowed.count(row.description) != 0) continue;
    if (kC2FullWordsNotFollowed.count(row.abbreviation) != 0) {
      EXPECT_STRNE(full, row.description) << "no longer an exception";
    } else {
      EXPECT_STREQ(full, row.description);
    }
  }
}

}  // namespace

// Standard forms, full words and suffix search by Publication 28.
#include "common/pub28_words.h"

#include <gtest/gtest.h>

#include <string>

#include "common/pub28_tables.h"
#include "common/thread_context.h"

namespace {

// Stands "(none)" in for a null result, so a table row can state "not found" as plain text;
// building a std::string from a null pointer would be undefined behaviour.
std::string text(const char* s) { return s == nullptr ? std::string("(none)") : std::string(s); }

// Sets the calling thread's Puerto Rico flag for a scope.
class puerto_rico_address {
 public:
  // saved_ is initialised before the body runs, so it holds the flag as it stood before the new
  // value goes in.
  explicit puerto_rico_address(int flag) : saved_(thread_common_context().puerto_rico) {
    thread_common_context().puerto_rico = flag;
  }
  // Puts back the saved value rather than 0, so that scopes can nest and one case's flag does not
  // leak into later tests on the same thread.
  ~puerto_rico_address() { thread_common_context().puerto_rico = saved_; }

 private:
  int saved_;
};

// One call of ams_xlate and its three results. A row that expects "(none)" must also give kind 0
// and length 0, because the test compares them as well.
struct XlateCase {
  const char* name;
  const char* word;
  int flags;
  int puerto_rico;
  const char* standard;  // "(none)" when not found
  char kind;
  // Length of the standard form with a trailing '*' counted: OFC* gives 4.
  int length;
};

// BOULEVRD recurs under different flags to isolate the conditions of the search by sound: without
// XLATE_SUFFIX, without XLATE_SOUND_ALIKE or with the Puerto Rico flag set it is not found. AVENU
// with that flag set is still found, since the exact search does not depend on it.
constexpr XlateCase kXlateCases[] = {
    {"Suffix", "AVENU", XLATE_SUFFIX, 0, "AVE", 'S', 3},
    {"UnitWithoutNumber", "OFFICE", XLATE_UNIT, 0, "OFC*", 'X', 4},
    {"UnitWithNumber", "SUITE", XLATE_UNIT, 0, "STE", 'X', 3},
    {"UnitHangerAsPublication28SpellsIt", "HANGER", XLATE_UNIT, 0, "HNGR", 'X', 4},
    {"UnitHangarTheOtherSpelling", "HANGAR", XLATE_UNIT, 0, "HNGR", 'X', 4},
    {"Ordinal", "3RD", XLATE_ORDINAL, 0, "THIRD", 'C', 5},
    {"OrdinalWord", "THIRD", XLATE_ORDINAL, 0, "3RD", 'C', 3},
    {"Directional", "NO", XLATE_DIRECTIONAL, 0, "N", 'D', 1},
    {"DirectionalWord", "SOUTHWEST", XLATE_DIRECTIONAL, 0, "SW", 'D', 2},
    {"AllTables", "NORTHEAST", XLATE_ALL, 0, "NE", 'D', 2},
    {"TableNotAskedFor", "AVENU", XLATE_UNIT | XLATE_DIRECTIONAL | XLATE_ORDINAL, 0, "(none)", 0, 0},
    {"NoFlags", "AVE", 0, 0, "(none)", 0, 0},
    {"SoundAlikeNeedsTheSuffixFlag", "BOULEVRD", XLATE_SOUND_ALIKE | XLATE_UNIT, 0, "(none)", 0, 0},
    {"SoundAlikeNeedsItsFlag", "BOULEVRD", XLATE_SUFFIX, 0, "(none)", 0, 0},
    {"MisspeltSuffix", "BOULEVRD", XLATE_SUFFIX | XLATE_SOUND_ALIKE, 0, "BLVD", 'S', 4},
    {"MisspeltSuffixAmbiguous", "FORKE", XLATE_SUFFIX | XLATE_SOUND_ALIKE, 0, "(none)", 0, 0},
    {"MisspeltSuffixInPuertoRico", "BOULEVRD", XLATE_ALL, 1, "(none)", 0, 0},
    {"ExactSuffixInPuertoRico", "AVENU", XLATE_ALL, 1, "AVE", 'S', 3},
    {"UnknownWord", "MAIN", XLATE_ALL, 0, "(none)", 0, 0},
    {"EmptyWord", "", XLATE_ALL, 0, "(none)", 0, 0},
    {"LowerCase", "avenue", XLATE_ALL, 0, "(none)", 0, 0},
};

class AmsXlate : public testing::TestWithParam<XlateCase> {};

TEST_P(AmsXlate, GivesStandardKindAndLength) {
  const XlateCase& c = GetParam();
  // Must come before the call, which reads the flag from this thread; the destructor restores it
  // when the test body ends.
  puerto_rico_address pr(c.puerto_rico);
  // Both results start at values that no row expects, so a call that leaves them unwritten fails
  // even where 0 is expected.
  char kind = '?';
  int length = -5;
  EXPECT_EQ(text(ams_xlate(c.word, c.flags, &kind, &length)), c.standard);
  EXPECT_EQ(kind, c.kind);
  EXPECT_EQ(length, c.length);
}

// The row's name becomes part of the test's name, so names must be unique within the table and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AmsXlate, testing::ValuesIn(kXlateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AmsXlate, NullWordIsNotFound) {
  char kind = 'x';
  int length = 9;
  EXPECT_EQ(ams_xlate(nullptr, XLATE_ALL, &kind, &length), nullptr);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(length, 0);
}

// The lookup is held as a function pointer, so the three functions of the same signature share one
// table and one test body.
struct FullWordCase {
  const char* name;
  const char* (*function)(const char*);
  const char* word;
  const char* full;
};

// The lookup runs one way, from the standard form to the full word: AVENUE and NORTH are full
// words already and give "(none)".
const FullWordCase kFullWordCases[] = {
    {"Suffix", &ams_suffix_word, "AVE", "AVENUE"},
    {"SuffixWithoutVariant", &ams_suffix_word, "FRT", "FORT"},
    {"SuffixNeck", &ams_suffix_word, "NCK", "NECK"},
    {"SuffixLastRow", &ams_suffix_word, "XRDS", "CROSSROADS"},
    {"NotAStandardSuffix", &ams_suffix_word, "AVENUE", "(none)"},
    {"Unit", &unit_word, "BLD", "BUILDING"},
    {"UnitStandard", &unit_word, "STE", "SUITE"},
    {"UnitWithoutFullWord", &unit_word, "LOT", "(none)"},
    {"Directional", &ams_directional_word, "SO", "SOUTH"},
    {"DirectionalTwoLetters", &ams_directional_word, "NW", "NORTHWEST"},
    {"NotADirectional", &ams_directional_word, "NORTH", "(none)"},
    {"Empty", &ams_directional_word, "", "(none)"},
};

class FullWord : public testing::TestWithParam<FullWordCase> {};

TEST_P(FullWord, OfStandardForm) {
  const FullWordCase& c = GetParam();
  EXPECT_EQ(text(c.function(c.word)), c.full);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullWord, testing::ValuesIn(kFullWordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Walks the suffix table itself, so rows added there are covered without a change here; MAIN shows
// that a word outside the suffixes gives 0 too.
TEST(SuffixAttr, IsZeroForEverySuffix) {
  for (const XLATE_WORD& row : suffix_words) EXPECT_EQ(suffix_attr(row.word), 0) << row.word;
  EXPECT_EQ(suffix_attr("MAIN"), 0);
}

// `lines` is the exact output expected, in table order and with its \r\n endings; the expected
// count is derived from it.
struct ListCase {
  const char* name;
  const char* text;
  int type;
  const char* lines;
};

// In PARKWAY, PARK occurs at offset 0 and WAY at offset 4, where the text also ends. So PARK
// counts at the start, WAY at the end, and PARKWAY, which spans the text, in both.
constexpr ListCase kListCases[] = {
    {"AtStart", "PARKWAY", SUFFIX_AT_START, "PARK\tPARK\r\nPARKWAY\tPKWY\r\n"},
    {"AtEnd", "PARKWAY", SUFFIX_AT_END, "PARKWAY\tPKWY\r\nWAY\tWAY\r\n"},
    {"AtStartOrEnd", "PARKWAY", SUFFIX_AT_START_OR_END, "PARK\tPARK\r\nPARKWAY\tPKWY\r\nWAY\tWAY\r\n"},
    {"Anywhere", "OLD PARKWAY EAST", SUFFIX_ANYWHERE, "PARK\tPARK\r\nPARKWAY\tPKWY\r\nWAY\tWAY\r\n"},
    {"OtherTypeIsAnywhere", "OLD PARKWAY EAST", 7, "PARK\tPARK\r\nPARKWAY\tPKWY\r\nWAY\tWAY\r\n"},
    // AV, AVE, AVEN and AVENU begin AVENUE; AVN does not occur.
    {"AbbreviationsOfTheFullWord", "AVENUE", SUFFIX_AT_START,
     "AV\tAVE\r\nAVE\tAVE\r\nAVEN\tAVE\r\nAVENU\tAVE\r\nAVENUE\tAVE\r\n"},
    // AVE occurs, but AVENUE does not begin there.
    {"FullWordMustBeginThere", "AVERY", SUFFIX_ANYWHERE, ""},
    {"StreetNameEndingInSuffix", "MAIN STREET", SUFFIX_AT_END, "STREET\tST\r\n"},
    // Only the first occurrence counts: WAY first occurs inside WAYNE.
    {"FirstOccurrenceOnly", "WAYNE WAY", SUFFIX_AT_END, ""},
    {"NothingFound", "MAIN", SUFFIX_ANYWHERE, ""},
    {"EmptyText", "", SUFFIX_ANYWHERE, ""},
};

class SuffixList : public testing::TestWithParam<ListCase> {};

TEST_P(SuffixList, ListsTheSuffixWordsFound) {
  const ListCase& c = GetParam();
  char out[512];
  int count = -1;
  EXPECT_EQ(suffix_list(out, sizeof out, c.text, &count, c.type), out);
  EXPECT_EQ(std::string(out), c.lines);
  int lines = 0;
  // Each expected line holds one '\n', so counting them gives the expected count; an empty list
  // needs 0, which the initial -1 does not satisfy by accident.
  for (const char* p = c.lines; *p != '\0'; ++p) lines += *p == '\n';
  EXPECT_EQ(count, lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuffixList, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that does not fit whole ends the list; the buffer is never passed.
TEST(SuffixList, SmallBufferKeepsWholeLines) {
  // The lines take 11, 14 and 9 bytes, so they end at offsets 11, 25 and 34.
  const std::string full = "PARK\tPARK\r\nPARKWAY\tPKWY\r\nWAY\tWAY\r\n";
  // Runs from no room at all to 35 bytes, the first size that holds all 34 bytes and the NUL.
  for (std::size_t size = 0; size <= full.size() + 1; ++size) {
    SCOPED_TRACE(size);
    // Eight '#' bytes beyond the stated size act as a guard: a write just past the end changes
    // them and fails the comparison below.
    std::string buffer(size + 8, '#');
    int count = -1;
    suffix_list(buffer.data(), size, "PARKWAY", &count, SUFFIX_AT_START_OR_END);
    EXPECT_EQ(buffer.substr(size), std::string(8, '#'));
    // At size 0 there is no room for a NUL, so the buffer must not be read as a C string; the
    // guard bytes and the count are what can be checked.
    if (size == 0) {
      EXPECT_EQ(count, 0);
      continue;
    }
    const std::string out = buffer.c_str();
    EXPECT_EQ(full.compare(0, out.size(), out), 0);
    // A line needs its own bytes and one more for the NUL, hence "greater than": size 11 gives 0
    // lines, 12 gives 1, 25 still 1, 26 gives 2 and 35 gives 3.
    const int expected = size > full.size() ? 3 : (size > 25 ? 2 : (size > 11 ? 1 : 0));
    EXPECT_EQ(count, expected);
  }
}

struct CityPrefixCase {
  const char* word;
  int mode;
  int result;
};

// ST counts in mode 0 alone, LA in mode 1 alone and THE in both. SAN with mode 2 shows that other
// nonzero modes act as Spanish, and SANTA that a longer word does not match by its beginning.
constexpr CityPrefixCase kCityPrefixCases[] = {
    {"JR", 0, 1},  {"NO", 0, 1},  {"SO", 0, 1},   {"ST", 0, 1},  {"THE", 0, 1}, {"LA", 0, 0},
    {"SAN", 0, 0}, {"LA", 1, 1},  {"LOS", 1, 1},  {"LAS", 1, 1}, {"DE", 1, 1},  {"DEL", 1, 1},
    {"EL", 1, 1},  {"SAN", 1, 1}, {"THE", 1, 1},  {"ST", 1, 0},  {"SAN", 2, 1}, {"SANTA", 1, 0},
    {"", 0, 0},    {"the", 0, 0},
};

TEST(CityPrefixWord, ByMode) {
  // EXPECT_EQ does not stop the loop, so one run reports all failing rows; the message tells them
  // apart.
  for (const CityPrefixCase& c : kCityPrefixCases) {
    EXPECT_EQ(city_prefix_word(c.word, c.mode), c.result) << c.word << " mode " << c.mode;
  }
  EXPECT_EQ(city_prefix_word(nullptr, 0), 0);
}

}  // namespace

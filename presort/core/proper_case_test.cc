// Proper casing: caseable words, the word rules with the surname table, and
// the line rules of the three modes.
#include "presort/core/proper_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct caseable_case {
  const char* word;
  bool caseable;
};

// The ordinals come in pairs that differ only in the suffix rule: 42 takes "nd", so "42ST" fails,
// and 11 takes "th", so "11ST" fails. "TH" passes as plain letters, not as an ordinal. "A.B" fails
// because only a final dot is dropped.
const caseable_case kCaseable[] = {
    {"SMITH", true},   {"O'NEIL", true},  {"JR.", true},   {"ST", true},     {"1ST", true},
    {"2nd", true},     {"3RD", true},     {"4TH", true},   {"11TH", true},   {"12TH", true},
    {"13TH", true},    {"20TH", true},    {"21ST", true},  {"22ND", true},   {"101ST", true},
    {"111TH", true},   {"0TH", true},     {"42ST", false}, {"11ST", false},  {"21TH", false},
    {"ST1", false},    {"123", false},    {"12-3", false}, {"1.5", false},   {"-", false},
    {"", false},       {"A.B", false},    {"A-B", false},  {"X1", false},    {"TH", true},
};

TEST(ProperCaseWords, Caseable) {
  // Each row's word is added to the failure message, since one test runs through the whole table.
  for (const caseable_case& c : kCaseable) EXPECT_EQ(is_caseable_word(c.word), c.caseable) << c.word;
}

struct word_case {
  const char* word;
  const char* cased;
};

// "MACARTHUR" gets its inner capital from a table row, while "MACKINTOSH" shows that "mac" alone
// is no rule. "MC" is too short for the prefix rule, which needs a third character to raise. "ii"
// becomes "II" because the lookup ignores case and returns the row's own spelling.
const word_case kWords[] = {
    {"SMITH", "Smith"},         {"MCKAY", "McKay"},       {"mcdonald", "McDonald"}, {"O'NEIL", "O'Neil"},
    {"DEANDA", "DeAnda"},       {"MACARTHUR", "MacArthur"}, {"MACKINTOSH", "Mackintosh"},
    {"VANDERWILLIGEN", "VanderWilligen"},                 {"XIV", "XIV"},           {"ii", "II"},
    {"XX", "XX"},               {"MC", "Mc"},             {"42ND", "42nd"},         {"42ST", "42ST"},
    {"a", "A"},                 {"x1", "X1"},             {"JR.", "Jr."},           {"123", "123"},
    // Longer than a key: never looked up, only cased.
    {"DIPIETRANTONIOXYZ", "Dipietrantonioxyz"},
};

TEST(ProperCaseWords, SurnameCase) {
  for (const word_case& c : kWords) {
    std::string word = c.word;
    surname_case(word);
    EXPECT_EQ(word, c.cased) << c.word;
  }
}

// Guards what the binary search in surname_case depends on. A row added out of order or longer
// than the lookup limit would simply not be found, so these checks are what reveals it.
TEST(ProperCaseWords, SurnameTableIsSortedByKey) {
  EXPECT_EQ(kSurnameTable.size(), 437u);
  const auto key = [](std::string_view s) {
    std::string k(s);
    std::transform(k.begin(), k.end(), k.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return k;
  };
  for (size_t i = 1; i < kSurnameTable.size(); ++i) {
    // Equal neighbours pass this check. Two spellings of one key would still fail in the last
    // loop, as the search returns only the first of them.
    EXPECT_LE(key(kSurnameTable[i - 1]), key(kSurnameTable[i])) << kSurnameTable[i];
  }
  // 16 is the length limit of the lookup in surname_case; a longer row could never be reached.
  for (std::string_view s : kSurnameTable) EXPECT_LE(s.size(), 16u) << s;
  // Every row is found: each spelling, upper-cased, cases back to itself.
  for (std::string_view s : kSurnameTable) {
    // The word starts as the all-lower-case key, so its inner capitals must come back from the
    // row, or from the prefix rule for words beginning "mc" or "o'".
    std::string word = key(s);
    surname_case(word);
    EXPECT_EQ(word, s);
  }
}

struct line_case {
  const char* name;
  case_mode mode;
  const char* line;
  const char* cased;
};

// Several rows show where a special rule stops. "PO BOX" is special only in address mode, so name
// mode gives "Po Box 12". "RR 2" stays whole, but a third word other than BOX sends the line to
// the general rules. In "A-JONES" the first part has one character, so JONES is not touched.
const line_case kLines[] = {
    {"NameWithAnd", case_mode::name, "MCKAY AND O'NEIL", "McKay and O'Neil"},
    {"AddressOrdinal", case_mode::address, "123 W 42ND ST", "123 W 42nd St"},
    {"AddressWrongOrdinal", case_mode::address, "123 W 42ST ST", "123 W 42ST St"},
    {"AddressAndIsAWord", case_mode::address, "1 MAIN AND ELM", "1 Main And Elm"},
    {"PoBoxOnlyBox", case_mode::address, "PO BOX 12", "PO Box 12"},
    {"PoBoxKeepsRest", case_mode::address, "PO BOX  12 DRAWER A", "PO Box  12 DRAWER A"},
    {"RuralRouteBox", case_mode::address, "RR 2 BOX 15", "RR 2 Box 15"},
    {"HighwayContractBox", case_mode::address, "HC 1 BOX 9", "HC 1 Box 9"},
    {"RuralRouteTwoWords", case_mode::address, "RR 2", "RR 2"},
    {"RuralRouteOtherWords", case_mode::address, "RR 2 MAIN", "Rr 2 Main"},
    {"PoBoxInNameMode", case_mode::name, "PO BOX 12", "Po Box 12"},
    {"LastLineKeepsStateAndZip", case_mode::last_line, "SAN JOSE CA 95112", "San Jose CA 95112"},
    {"LastLineTwoWords", case_mode::last_line, "CA 95112", "CA 95112"},
    {"RomanNumeral", case_mode::name, "JOHN SMITH XIV", "John Smith XIV"},
    {"Hyphenated", case_mode::name, "SMITH-JONES", "Smith-Jones"},
    {"HyphenShortPart", case_mode::name, "A-JONES", "A-JONES"},
    {"HyphenNumberPart", case_mode::name, "mary smith-3", "Mary Smith-3"},
    {"BlanksSqueezed", case_mode::name, "  JOHN   DOE ", "John Doe"},
    {"Empty", case_mode::name, "", ""},
};

class ProperCaseLines : public testing::TestWithParam<line_case> {};

// The line is copied into a string because ProperCase rewrites its argument in place.
TEST_P(ProperCaseLines, Cased) {
  std::string line = GetParam().line;
  ProperCase(line, GetParam().mode);
  EXPECT_EQ(line, GetParam().cased);
}

// The row's name becomes part of the test name, so it may hold only letters and digits and must be
// unique in the table.
INSTANTIATE_TEST_SUITE_P(Lines, ProperCaseLines, testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines are not cut to a number of words or a word length.
TEST(ProperCaseLimits, FortyWordsAllKept) {
  std::string line;
  std::string cased;
  for (int i = 0; i < 40; ++i) {
    // The second and third letters count through the alphabet, so all 40 words differ and a lost
    // or swapped word would show: i = 0 gives "WAAX", i = 27 gives "WBBX".
    const std::string word = std::string("W") + char('A' + i % 26) + char('A' + i / 26) + "X";
    line += (i ? " " : "") + word;
    // Adding 32 turns an ASCII capital into its small letter, so the expected text is built
    // without calling the code under test: "WBBX" becomes "Wbbx".
    cased += (i ? " " : "") + (word.substr(0, 1) + char(word[1] + 32) + char(word[2] + 32) + "x");
  }
  ProperCase(line, case_mode::name);
  EXPECT_EQ(line, cased);
}

TEST(ProperCaseLimits, LongWordsKeptWhole) {
  // 200 characters is far beyond the table's limit, so the word must skip the lookup and still be
  // lower-cased to its last letter.
  const std::string long_word(200, 'A');
  std::string line = "MR " + long_word + " SMITH";
  ProperCase(line, case_mode::name);
  // One capital and 199 small letters make up the full 200, which shows that nothing was cut off.
  EXPECT_EQ(line, "Mr A" + std::string(199, 'a') + " Smith");
}

}  // namespace

/*
 * Runs double_metaphone over a table of words and compares both codes and the result with fixed
 * expectations, then feeds it words longer than its code and word buffers. The remaining tests
 * call meta_string_at and meta_slavo_germanic directly on a meta_state that state_of fills by
 * hand. Because stored keys depend on these codes, a changed expectation here means changed keys.
 */
#include "common/metaphone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The codes are compared as exact text, so the trailing blank in "KPR " and "T " counts.
// has_alternate is compared only as true or false, since double_metaphone promises no more than a
// non-zero result.
struct CodeCase {
  const char* name;
  const char* word;
  const char* primary;
  const char* alternate;
  int has_alternate;
};

// The worked examples and the deviations from the published algorithm.
constexpr CodeCase kCodes[] = {
    {"SmithSoundsLikeSchmidt", "SMITH", "SM0", "XMT", 1},
    {"Schmidt", "SCHMIDT", "XMT", "SMT", 1},
    {"FirstLetterSilent", "PS", "S", "S", 0},
    {"OlnRule", "LINCOLN", "LNKLN", "LNKN", 1},
    {"FirstHInPrimaryOnly", "HOUSTON", "HSTN", "STN", 1},
    {"HBetweenVowelsInPrimaryOnly", "OMAHA", "AMH", "AM", 1},
    {"SpanishLlKeepsBlankAlternate", "CABRILLO", "KPRL", "KPR ", 1},
    {"FinalJKeepsBlankAlternate", "TAJ", "TJ", "T ", 1},
    {"FinalChAfterVowelWithoutPadding", "LOCH", "LX", "LK", 1},
    {"ChBeforeRealBlank", "LOCH RAVEN", "LKRFN", "LKRFN", 0},
    {"JoseWithoutPadding", "JOSE", "JS", "HS", 1},
    {"SanBeforeRealBlank", "SAN JOSE", "SNHS", "SNHS", 0},
    {"FinalGierWithoutPadding", "ROGIER", "RJ", "RKR", 1},
    {"VanBeforeRealBlank", "VAN BUREN", "FNPRN", "FNPRN", 0},
    {"NoFourLetterLimit", "MASSACHUSETTS", "MSKSTS", "MSKSTS", 0},
    {"SqueezedAndUpperCased", "  loch \t raven ", "LKRFN", "LKRFN", 0},
    {"OnlyAToZCoded", "CA\xD1ON", "KN", "KN", 0},
    {"DigitsSkipped", "4TH", "0", "T", 1},
    {"Empty", "", "", "", 0},
    {"NoLetters", "#-12", "", "", 0},
    {"InitialXIsS", "XAVIER", "SF", "SFR", 1},
};

class MetaphoneCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(MetaphoneCodes, GivesBothCodes) {
  const CodeCase& c = GetParam();
  // Both buffers start uninitialised, so the rows with two empty codes pass only when
  // double_metaphone writes the NULs itself.
  char primary[META_CODE_SIZE];
  char alternate[META_CODE_SIZE];
  EXPECT_EQ(double_metaphone(c.word, primary, alternate) != 0, c.has_alternate != 0);
  EXPECT_STREQ(primary, c.primary);
  EXPECT_STREQ(alternate, c.alternate);
}

INSTANTIATE_TEST_SUITE_P(Words, MetaphoneCodes, testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Metaphone, LongCodesAreCutAfter63Letters) {
  // XAXA...: S for the first X, KS for each other one: 79 letters.
  std::string word;
  for (int i = 0; i < 40; ++i) word += "XA";
  char primary[META_CODE_SIZE];
  char alternate[META_CODE_SIZE];
  double_metaphone(word.c_str(), primary, alternate);
  EXPECT_EQ(std::strlen(primary), 63u);
  EXPECT_EQ(std::string(primary, 5), "SKSKS");
  // The alternate is cut at the same letter as the primary; no rule splits the codes of this word.
  EXPECT_STREQ(primary, alternate);
}

TEST(Metaphone, WordsLongerThanTheBufferAreCut) {
  // 300 letters: only the first 263 are read, and nothing overflows.
  std::string word;
  // B codes P and D codes T while the other eight letters code themselves, so the first ten
  // letters give PTFKLMNPRT.
  for (int i = 0; i < 300; ++i) word += "BDFKLMNPRT"[i % 10];
  char primary[META_CODE_SIZE];
  char alternate[META_CODE_SIZE];
  double_metaphone(word.c_str(), primary, alternate);
  EXPECT_EQ(std::strlen(primary), 63u);
  EXPECT_EQ(std::string(primary, 10), "PTFKLMNPRT");
}

// Takes the word as it stands, without squeezing or upper-casing, so callers pass normalised text.
// The length is measured after the cut to 263, and the last byte stays NUL.
meta_state state_of(const char* word) {
  meta_state s{};
  std::strncpy(s.word, word, META_WORD_MAX);
  s.length = static_cast<int>(std::strlen(s.word));
  // Must be -1: the 0 left by the empty initialiser would already read as a computed "no".
  s.slavo_germanic = -1;
  return s;
}

TEST(Metaphone, StringAtComparesOnlyInsideTheWord) {
  const meta_state s = state_of("VAN");
  EXPECT_EQ(meta_string_at(s, 0, 3, {"VON", "VAN"}), 1);
  EXPECT_EQ(meta_string_at(s, 1, 2, {"AN"}), 1);
  EXPECT_EQ(meta_string_at(s, 0, 4, {"VAN "}), 0);  // no blank after the word
  EXPECT_EQ(meta_string_at(s, -1, 2, {"VA"}), 0);
  EXPECT_EQ(meta_string_at(s, 2, 2, {"N"}), 0);  // length and text disagree
  // Position 263 is the last byte of the buffer; comparing four characters from there would read
  // up to index 266.
  EXPECT_EQ(meta_string_at(s, META_BUFFER_SIZE - 1, 4, {"XXXX"}), 0);
}

// HOROWITZ and SWANSON qualify by their W alone. CRUZ has a C and a Z, but not side by side, so it
// gives 0.
TEST(Metaphone, SlavoGermanicIsComputedOncePerWord) {
  struct Case {
    const char* word;
    int expected;
  } cases[] = {{"KOWALSKI", 1}, {"HOROWITZ", 1}, {"CZERNY", 1}, {"SWANSON", 1}, {"SMITH", 0}, {"CRUZ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    meta_state s = state_of(c.word);
    EXPECT_EQ(meta_slavo_germanic(s), c.expected);
    EXPECT_EQ(s.slavo_germanic, c.expected);
    // A second computation would now find a W and turn the 0 of SMITH and CRUZ into 1.
    s.word[0] = 'W';  // the kept answer stands for the rest of the word
    EXPECT_EQ(meta_slavo_germanic(s), c.expected);
  }
}

}  // namespace

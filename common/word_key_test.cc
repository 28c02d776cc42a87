/*
 * Pins the exact keys of the sound key and of the word key, one named test per table row. The keys
 * index stored names, so a changed value here means that names already stored under the old key
 * would no longer be found. A further test guards the row order of the class table, which the
 * sound key relies on.
 */
#include "common/word_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The word is a std::string because the length cases are built at run time, 255 and 256 letters
// long.
struct SoundCase {
  const char* name;
  std::string word;
  int key;
};

// The table is built on the first call, so it is ready whenever the suite asks for its values.
const std::vector<SoundCase>& sound_cases() {
  static const std::vector<SoundCase> cases = {
      {"Able", "ABLE", 896},                      // 0, 1, 6
      {"SameLetterNotRepeated", "BOB", 4096},     // the second B repeats the first
      {"Street", "STREET", 2 * 4096 + 3 * 512 + 7 * 64 + 3 * 8},
      {"StreetsAsStreet", "STREETS", 2 * 4096 + 3 * 512 + 7 * 64 + 3 * 8},
      {"HouseCutToHou", "HOUSE", 8 * 27 + 15},
      {"OnlyVowels", "AEIOU", 32},
      {"SingleLetter", "I", 243},
      {"TwoVowels", "OA", 406},
      {"SilentFirstLetter", "KNOX", 6 * 4096 + 2 * 512},  // N, X
      {"WrAtTheStart", "WRIGHT", 7 * 4096 + 5 * 512 + 3 * 64},
      {"ClassTwoNeverRepeats", "SCOTT", 2 * 4096 + 3 * 512},  // S and C both class 2
      {"SameClassOtherLetter", "MN", 6 * 4096 + 6 * 512},
      {"SameLetterAcrossVowel", "MAM", 6 * 4096},
      {"FiveClassesAtMost", "BDFGLMNR", 1 * 4096 + 3 * 512 + 4 * 64 + 5 * 8 + 6},
      {"VowelSThenS", "SOSAS", 2 * 4096},  // SOSAS -> SOSA -> SO... -> S
      {"AllS", "SSS", 2 * 4096},
      {"MarksSkipped", "O'BRIEN", 1 * 512 + 7 * 64 + 6 * 8},
      {"NotALetterFirst", "1A", 0},
      {"SecondNotALetter", "A1", 0},
      {"Empty", "", 0},
      {"TooLong", std::string(256, 'B'), 0},
      {"LongestKeyed", std::string(255, 'B'), 4096},
  };
  return cases;
}

class SoundKey : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundKey, GivesTheKey) { EXPECT_EQ(fcmn_sound_key(GetParam().word.c_str()), GetParam().key); }

// The row name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Words, SoundKey, testing::ValuesIn(sound_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(SoundKey, ClassTableIsInLetterOrder) {
  // fcmn_sound_key indexes the table by c - 'A' and never looks at the letter column, so a row out
  // of place would silently give wrong classes.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(fcmn_sound_class_table[i].letter, 'A' + i);
}

struct WordKeyCase {
  const char* name;
  const char* word;
  int mode;
  int key;
};

// 32768 and 32767 lie on both sides of the modulus and give -1 and 0. The twelve-digit row takes
// its expected value from 64-bit arithmetic, to compare with the digit-by-digit reduction. In the
// last two rows the word plays no part.
constexpr WordKeyCase kWordKeys[] = {
    {"Fraction", "1/2", FCMN_KEY_BY_SHAPE, 32766},
    {"NumberWithLetter", "12B", FCMN_KEY_BY_SHAPE, -12},
    {"Mixed", "4A5", FCMN_KEY_BY_SHAPE, 32767},
    {"Number", "123", FCMN_KEY_BY_SHAPE, -123},
    {"Ordinal", "1ST", FCMN_KEY_BY_SHAPE, -1},
    {"WrongOrdinal", "21TH", FCMN_KEY_BY_SHAPE, -21},
    {"Letters", "ABLE", FCMN_KEY_BY_SHAPE, 896},
    {"OtherCharacters", "12-B", FCMN_KEY_BY_SHAPE, 0},
    {"ModuloOf32767", "32768", FCMN_KEY_BY_SHAPE, -1},
    {"Exactly32767", "32767", FCMN_KEY_BY_SHAPE, 0},
    {"ManyDigits", "123456789012", FCMN_KEY_BY_SHAPE, -(static_cast<int>(123456789012LL % 32767))},
    {"AsNumber", "MAIN", FCMN_KEY_AS_NUMBER, 0},
    {"AsNumberLeadingDigits", "42ND", FCMN_KEY_AS_NUMBER, -42},
    {"ModeIsTheKey", "MAIN", 500, 500},
    {"NegativeModeIsTheKey", "MAIN", -7, -7},
};

class WordKey : public testing::TestWithParam<WordKeyCase> {};

TEST_P(WordKey, GivesTheKey) {
  const WordKeyCase& c = GetParam();
  EXPECT_EQ(fcmn_word_key(c.word, c.mode), c.key);
}

// The names here are plain C strings, while the generator has to return a std::string.
INSTANTIATE_TEST_SUITE_P(Words, WordKey, testing::ValuesIn(kWordKeys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Holds the key functions to exact values, since a single changed bit would make a word miss its
 * stored rows. One table runs words through meta_word_key, the other runs ready codes through
 * meta_encode, and a last test covers a character without a digit, including the log entry it
 * causes.
 */
#include "common/meta_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/log.h"
#include "tests/support/test_support.h"

namespace {

struct KeyCase {
  const char* name;
  const char* word;
  uint32_t key1;
  uint32_t key2;
  int result;
};

// SMITH is coded SM0 and XMT, and the digits S=1, M=8, 0=E, X=D, T=C give 0x18E and 0xD8C at the
// top of the keys. SCHMIDT is coded XMT and SMT, so its key1 equals the key2 of SMITH and the two
// names can meet.
constexpr KeyCase kKeys[] = {
    {"Smith", "SMITH", 0x18E00000, 0xD8C00000, 1},
    {"SchmidtPrimaryIsSmithAlternate", "SCHMIDT", 0xD8C00000, 0x18C00000, 1},
    {"TrailingSLeavesTheCode", "LAPS", 0x7A000000, 0, 0},
    {"LoneSStays", "PS", 0x10000000, 0, 0},
    {"HoustonHInPrimaryOnly", "HOUSTON", 0x41C90000, 0x1C900000, 1},
    {"LincolnOlnRule", "LINCOLN", 0x79679000, 0x79690000, 1},
    {"BlankAlternateGivesF", "CABRILLO", 0x6AB70000, 0x6ABF0000, 1},
    {"ThGivesE", "ROTH", 0xBE000000, 0xBC000000, 1},
    {"BlanksRemoved", "MAIN ST", 0x891C0000, 0, 0},
    {"BlanksRemovedAsOneWord", "MAINST", 0x891C0000, 0, 0},
    {"Number", "123", 123, 0, 0},
    {"NumberWithLetters", "12A", 12, 0, 0},
    {"Zero", "0", 0xFFFFFF, 0, 0},
    {"Zeros", "000", 0xFFFFFF, 0, 0},
    {"AboveTheLimitReduced", "16777216", 1, 0, 0},
    {"TwiceTheLimitIsZero", "33554430", 0, 0, 0},
    {"SaturatesAsAtoi", "99999999999", 127, 0, 0},
    {"MarkThenDigits", "#12A", 12, 0, 0},
    {"MarkThenZero", "#0", 0xFFFFFF, 0, 0},
    {"MarkThenLimitHasNoLetters", "#16777215", 0, 0, 0},
    {"MarkAlone", "#", 0, 0, 0},
    {"HyphenAlone", "-", 0, 0, 0},
    {"Empty", "", 0, 0, 0},
};

class MetaWordKey : public testing::TestWithParam<KeyCase> {};

TEST_P(MetaWordKey, GivesBothKeys) {
  const KeyCase& c = GetParam();
  // Filled with a value that no case expects, so an output left unwritten fails the comparison.
  uint32_t key1 = 0xDEADBEEF;
  uint32_t key2 = 0xDEADBEEF;
  EXPECT_EQ(meta_word_key(c.word, &key1, &key2), c.result);
  EXPECT_EQ(key1, c.key1) << std::hex << key1;
  EXPECT_EQ(key2, c.key2) << std::hex << key2;
}

INSTANTIATE_TEST_SUITE_P(Words, MetaWordKey, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The key a code must give, and what must be left of the code afterwards, because meta_encode cuts
// it in place.
struct EncodeCase {
  const char* name;
  const char* code;
  uint32_t key;
  const char* shortened;
};

constexpr EncodeCase kEncodes[] = {
    {"TrailingSRemoved", "LPS", 0x7A000000, "LP"},
    {"EveryTrailingSRemoved", "LPSSS", 0x7A000000, "LP"},
    {"OneCharacterStays", "SSS", 0x10000000, "S"},
    {"FirstEightOnly", "LNKLNKLNKL", 0x79679679, "LNKLNKLNKL"},
    {"EveryCodeLetter", "AFHJKLMN", 0x23456789, "AFHJKLMN"},
    {"MoreCodeLetters", "PRSTX0 ", 0xAB1CDEF0, "PRSTX0 "},
    {"OtherLettersGiveZero", "BZ", 0x00000000, "BZ"},
    {"Empty", "", 0, ""},
};

class MetaEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(MetaEncode, PacksTheCode) {
  const EncodeCase& c = GetParam();
  char code[64];
  // meta_encode needs a writable buffer, so the literal is copied first.
  std::strcpy(code, c.code);
  EXPECT_EQ(meta_encode(code), c.key);
  EXPECT_STREQ(code, c.shortened);
}

INSTANTIATE_TEST_SUITE_P(Codes, MetaEncode, testing::ValuesIn(kEncodes),
                         [](const auto& info) { return std::string(info.param.name); });

// A character that no code holds is logged and gives 0; the process goes on.
TEST(MetaEncode, BadCharacterIsLoggedNotFatal) {
  nuvtest::temp_dir dir;
  nuvtest::scoped_env root("NUV_ROOT", dir.path());
  const std::string log = dir.file("meta.log");
  NUVLogInit(log.c_str(), "", 0);
  char code[] = "K-L";
  // K has already given the digit 6 when the hyphen stops the work; the partial key appears in the
  // log text, but the result is 0.
  EXPECT_EQ(meta_encode(code), 0u);
  EXPECT_EQ(nuvtest::read_file(log), "*** ERROR -1 *** meta_encode() ***\nFATAL: meta_encode(0X60000000)\nK-L\n");
  char after_eight[] = "KKKKKKKKk";  // only the first eight characters are read
  EXPECT_EQ(meta_encode(after_eight), 0x66666666u);
}

}  // namespace

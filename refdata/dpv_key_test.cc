/*
 * Checks the key builder, the field copier, the table probe and the replacement search against
 * fixed expected values. A table of cases pads its texts to the field widths and runs them through
 * dpv_make_key; wrong widths have a test of their own, since padding would hide them. The probe
 * tests share one worked key: first its digest and the bytes and bits it selects, then a small
 * table that is built with the writer's image and probed in memory.
 */
#include "refdata/dpv_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/dpv_hashed_table.h"
#include "refdata/dpv_hashed_writer.h"
#include "refdata/zip4_test_bytes.h"

namespace {

// One row of the key table. The expected key counts only when rc is 0. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct KeyCase {
  const char* name;
  const char* zip4;
  const char* primary;     // cut or padded to 10
  const char* designator;  // to 4
  const char* secondary;   // to 8
  int rc;
  uint64_t key;
};

std::string pad(const char* text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

// Kept in ascending order because the lookup is a binary search. The add-on 7 shows the padding to
// four digits.
const dpv_replacement kReplacements[] = {{123450001, 7}, {123459999, 1000}};

class DpvKey : public testing::TestWithParam<KeyCase> {};

TEST_P(DpvKey, BuildsTheKey) {
  const KeyCase& c = GetParam();
  // The starting value 42 shows that a refused input leaves the key untouched.
  uint64_t key = 42;
  // The ZIP+4 goes in without padding, so that the case with eight digits reaches the length
  // check.
  EXPECT_EQ(dpv_make_key(c.zip4, pad(c.primary, 10), pad(c.designator, 4), pad(c.secondary, 8), kReplacements, &key),
            c.rc);
  EXPECT_EQ(key, c.rc == 0 ? c.key : 42u);
}

// The last three digits of a key can be worked by hand: "BSMT" yields its two rightmost letters, M
// = 13 and T = 20, so 13 * 27 + 20 = 371. In "1/2 1/2" only the second half has a blank before it,
// so the digits are 1, 2, 9, 9. "1A2" keeps its digits and puts A alone in the low place, which
// gives 001.
INSTANTIATE_TEST_SUITE_P(
    Fields, DpvKey,
    testing::Values(
        // N = ZIP+4 and the 7-digit field; key = N * 1000 + L1 * 27 + L2.
        KeyCase{"PrimaryOnly", "123456789", "123", "", "", 0, 1234567890000123000u},
        KeyCase{"HalfBecomesNineNine", "123456789", "1234 1/2", "", "", 0, 1234567890123499000u},
        KeyCase{"OnlyTheFirstHalf", "123456789", "1/2 1/2", "", "", 0, 1234567890001299000u},
        KeyCase{"SecondaryHalfBecomesNineNine", "123456789", "10", "", "1/2", 0, 1234567890001099000u},
        KeyCase{"SecondaryOneDashTwo", "123456789", "10", "", "1-2", 0, 1234567890001099000u},
        KeyCase{"SecondaryOneLetterTwoStays", "123456789", "10", "", "1A2", 0, 1234567890001012001u},
        KeyCase{"RepeatedOnes", "123456789", "1111", "", "", 0, 1234567890002345000u},
        KeyCase{"RepeatedSixes", "123456789", "66661", "", "", 0, 1234567890023451000u},
        KeyCase{"RepeatedZerosStay", "123456789", "0000", "", "", 0, 1234567890000000000u},
        KeyCase{"LoneDigitGetsTwoZeros", "123456789", "5", "", "", 0, 1234567890000500000u},
        KeyCase{"DashPrimary", "123456789", "-123", "", "", 0, 1234567890000123000u},
        KeyCase{"CompassSecondaryKeepsItsLetter", "123456789", "10", "", "EAST", 0, 1234567890000010005u},
        KeyCase{"LowerKeepsL", "123456789", "10", "", "LOWER", 0, 1234567890000010012u},
        KeyCase{"SecondaryBlanksDesignator", "123456789", "12A", "APT", "3B", 0, 1234567890000123029u},
        KeyCase{"DesignatorKeptWithoutSecondary", "123456789", "12", "BSMT", "", 0, 1234567890000012371u},
        KeyCase{"SevenDigitsFromTheRight", "123456789", "12345678", "", "", 0, 1234567892345678000u},
        KeyCase{"ReplacementAddon", "123459999", "123", "", "", 0, 1234510000000123000u},
        KeyCase{"ReplacementPadsToFourDigits", "123450001", "123", "", "", 0, 1234500070000123000u},
        KeyCase{"ZipWithLetter", "12345678A", "1", "", "", kDpvKeyBadZip4, 0},
        KeyCase{"ShortZip", "12345678", "1", "", "", kDpvKeyBadZip4, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(DpvKeyWidths, RefusesFieldsOfTheWrongWidth) {
  struct Case {
    const char* name;
    std::string primary, secondary;
    int rc;
  };
  // The ZIP+4 and designator are valid in each row, so the code returned comes from the primary or
  // secondary. The row with " 1" breaks two rules and shows that the leading blank is reported
  // before the width.
  const Case cases[] = {
      {"SecondaryBlankThenText", pad("1", 10), " 1      ", kDpvKeyBadSecondary},
      {"ShortSecondaryBlankThenText", pad("1", 10), " 1", kDpvKeyBadSecondary},
      {"SecondarySevenCharacters", pad("1", 10), "1      ", kDpvKeySecondaryWidth},
      {"SecondaryNineCharacters", pad("1", 10), "1        ", kDpvKeySecondaryWidth},
      {"PrimaryNineCharacters", pad("1", 9), pad("", 8), kDpvKeyPrimaryWidth},
      {"PrimaryElevenCharacters", pad("1", 11), pad("", 8), kDpvKeyPrimaryWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t key = 7;
    EXPECT_EQ(dpv_make_key("123456789", c.primary, "    ", c.secondary, {}, &key), c.rc);
    EXPECT_EQ(key, 7u);
  }
}

TEST(DpvKeyFields, CopiesLeftAlignedAndCuts) {
  dpv_key_fields f;
  dpv_fill_fields("1234567890", "123456789012", "APT", "", &f);
  EXPECT_EQ(std::string(f.zip4, 9), "123456789");
  EXPECT_EQ(std::string(f.primary, 10), "1234567890");
  EXPECT_EQ(std::string(f.designator, 4), "APT ");
  EXPECT_EQ(std::string(f.secondary, 8), "        ");
  EXPECT_TRUE(dpv_zip4_is_digits(f));
  // The padding counts as non-digits, so a short ZIP+4 is refused.
  dpv_fill_fields("1234", "", "", "", &f);
  EXPECT_FALSE(dpv_zip4_is_digits(f));
}

// The digest of the worked example's key, checked against an independent
// SHA-256 (Python's hashlib), and the bytes and bits its nine probe words
// select.
TEST(DpvProbe, DigestOfTheKeyAndItsProbes) {
  uint8_t digest[kSha20Size];
  dpv_key_digest(1234567890000123000u, digest);
  EXPECT_EQ(std::vector<uint8_t>(digest, digest + kSha20Size),
            zip4test::hex_bytes("91 15 83 c0 1b 5b fc cc 82 67 d2 26 2d e1 2b d0 03 c5 13 81"));
  struct Probe {
    uint64_t index;
    uint8_t bit;
  };
  // The first word is 0x911583C0. Its low 29 bits give the index 0x111583C0, and its top three
  // bits are 100, or 4, so the bit is 0x80 >> 4 = 0x08.
  const Probe full[9] = {{0x111583C0, 0x08}, {0x3C01B5B, 0x08}, {0x1B5BFCCC, 0x80},
                         {0x1CCC8267, 0x01}, {0x267D226, 0x08}, {0x12262DE1, 0x02},
                         {0xDE12BD0, 0x40},  {0xBD003C5, 0x40}, {0x3C51381, 0x80}};
  // A smaller mask changes the index but not the bit, which comes from the top of the word:
  // 0x911583C0 AND 0x3F is 0x00, with the bit still 0x08.
  const Probe small[9] = {{0x00, 0x08}, {0x1B, 0x08}, {0x0C, 0x80}, {0x27, 0x01}, {0x26, 0x08},
                          {0x21, 0x02}, {0x10, 0x40}, {0x05, 0x40}, {0x01, 0x80}};
  for (int i = 0; i < kHashedProbes; ++i) {
    SCOPED_TRACE(i);
    const uint32_t w = hashed_probe_word(digest, i);
    EXPECT_EQ(hashed_probe_index(w, dpv_format::kFullTableMask), full[i].index);
    EXPECT_EQ(hashed_probe_bit(w), full[i].bit);
    EXPECT_EQ(hashed_probe_index(w, 0x3F), small[i].index);
    EXPECT_EQ(hashed_probe_bit(w), small[i].bit);
  }
}

// A 64-byte table with exactly the nine bits of the example: the key is in
// it, and with any one bit cleared it is not.
TEST(DpvProbe, AllNineBitsMustBeSet) {
  uint8_t digest[kSha20Size];
  dpv_key_digest(1234567890000123000u, digest);
  hashed_table_image image(64);
  image.set_bits(digest);
  // Filled by hand as a memory-mode table, so no file is needed. Size and mask must agree with the
  // 64 bytes copied from the image.
  hashed_table t;
  t.size = 64;
  t.mask = 63;
  t.image = std::make_unique<uint8_t[]>(64);
  for (uint64_t i = 0; i < 64; ++i) t.image[i] = image.byte(i);
  EXPECT_EQ(hashed_table_probe(t, digest), 1);
  // The nine byte indexes all differ, so clearing one bit takes away exactly one probe.
  const int bytes[] = {0x00, 0x1B, 0x0C, 0x27, 0x26, 0x21, 0x10, 0x05, 0x01};
  const uint8_t bits[] = {0x08, 0x08, 0x80, 0x01, 0x08, 0x02, 0x40, 0x40, 0x80};
  for (int i = 0; i < kHashedProbes; ++i) {
    SCOPED_TRACE(i);
    t.image[bytes[i]] &= static_cast<uint8_t>(~bits[i]);
    EXPECT_EQ(hashed_table_probe(t, digest), 0);
    // Puts the bit back, so that the next round again lacks only one.
    t.image[bytes[i]] |= bits[i];
  }
}

TEST(DpvReplacements, FindsByBinarySearch) {
  EXPECT_EQ(dpv_find_replacement(kReplacements, 123459999)->addon, 1000);
  EXPECT_EQ(dpv_find_replacement(kReplacements, 123450001)->addon, 7);
  // This value lies between the two records: the search stops at 123459999, and the test for
  // equality turns that into null.
  EXPECT_EQ(dpv_find_replacement(kReplacements, 123450002), nullptr);
  EXPECT_EQ(dpv_find_replacement({}, 123450001), nullptr);
}

}  // namespace

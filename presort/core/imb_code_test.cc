// The Intelligent Mail barcode encoder against the standard's worked
// example, the standard's table rules, and an independent 128-bit reference
// for the 104-bit arithmetic.
#include "presort/core/imb_code.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "presort/core/imb_bar_table.h"

namespace {

constexpr const char* kExampleTracking = "01234567094987654321";

// Writes two digits per byte, most significant byte first, so the result compares directly with
// worked_case::binary; the three-character buffer holds two digits and the terminator.
std::string hex_of(const imb_number number) {
  std::string text;
  char two[3];
  for (int i = 0; i < kImbNumberBytes; ++i) {
    std::snprintf(two, sizeof two, "%02X", number[i]);
    text += two;
  }
  return text;
}

// One row of expected results. Each stage has its own field, so a failure shows which step went
// wrong: `binary` is the number in hex, `fcs` the frame check sequence and `bars` the final
// letters.
struct worked_case {
  const char* name;
  const char* routing;
  const char* binary;
  uint16_t fcs;
  const char* bars;
};

// One row for each routing length that encodes: 0, 5, 9 and 11 digits. The tracking code is the
// same in all four, so the differences come from the routing code alone.
constexpr worked_case kWorkedExample[] = {
    {"NoRouting", "", "00000000001122103B5C2004B1", 0x051,
     "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"Zip", "01234", "0000000D138A87BAB5CF3804B1", 0x065,
     "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"ZipPlus4", "012345678", "000202BDC097711204D21804B1", 0x606,
     "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"DeliveryPoint", "01234567891", "016907B2A24ABC16A2E5C004B1", 0x751,
     "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

class ImbWorkedExample : public testing::TestWithParam<worked_case> {};

// Goes through both entry points: ImbEncode(), which exposes the steps in between, and ImbCode(),
// which gives only the bars. Both must end in the same text. The ASSERTs stop the test before it
// reads the output of a failed call.
TEST_P(ImbWorkedExample, EveryStepMatchesTheStandard) {
  const worked_case& c = GetParam();
  imb_steps steps;
  ASSERT_EQ(ImbEncode(kExampleTracking, c.routing, &steps), kImbOk);
  EXPECT_EQ(hex_of(steps.binary), c.binary);
  EXPECT_EQ(steps.fcs, c.fcs);
  EXPECT_STREQ(steps.bars, c.bars);

  char bars[kImbBarCount + 1];
  ASSERT_EQ(ImbCode(kExampleTracking, c.routing, bars), kImbOk);
  EXPECT_STREQ(bars, c.bars);
}

INSTANTIATE_TEST_SUITE_P(Routing, ImbWorkedExample, testing::ValuesIn(kWorkedExample),
                         [](const auto& info) { return std::string(info.param.name); });

// With this routing code the frame check sequence is 0x751, whose bit 10 (0x400) is set, so the
// first codeword is marked by adding 659: 14 becomes 673. The last one doubles, 301 to 602. The
// eight between must be equal in both arrays.
TEST(ImbCodewords, AdjustmentDoublesTheLastAndMarksTheFirst) {
  imb_steps steps;
  ASSERT_EQ(ImbEncode(kExampleTracking, "01234567891", &steps), kImbOk);
  const uint16_t raw[kImbCodewords] = {14, 787, 607, 1022, 861, 19, 816, 1294, 35, 301};
  const uint16_t adjusted[kImbCodewords] = {673, 787, 607, 1022, 861, 19, 816, 1294, 35, 602};
  for (int i = 0; i < kImbCodewords; ++i) {
    EXPECT_EQ(steps.raw_codewords[i], raw[i]) << i;
    EXPECT_EQ(steps.codewords[i], adjusted[i]) << i;
  }
}

// Inputs the barcode cannot carry: the result names the bad code and the
// caller's buffer keeps what it held.
struct bad_input_case {
  const char* name;
  const char* tracking;
  const char* routing;
  int result;
};

// An empty routing code is valid, so the tracking rows that leave it empty can fail only on the
// tracking code. The second tracking digit may be 0 to 4, hence the rows with 5 and 9. The last
// row has both codes wrong and fixes the order of the checks: routing is reported first.
constexpr bad_input_case kBadInputs[] = {
    {"Routing6Digits", "01234567094987654321", "012345", kImbBadRouting},
    {"Routing1Digit", "01234567094987654321", "0", kImbBadRouting},
    {"Routing12Digits", "01234567094987654321", "012345678912", kImbBadRouting},
    {"RoutingLetter", "01234567094987654321", "0123A", kImbBadRouting},
    {"RoutingBlank", "01234567094987654321", "0123 ", kImbBadRouting},
    {"Tracking19Digits", "0123456709498765432", "", kImbBadTracking},
    {"Tracking21Digits", "012345670949876543210", "01234", kImbBadTracking},
    {"TrackingLetter", "0123456709498765432X", "", kImbBadTracking},
    {"TrackingSecondDigit5", "05234567094987654321", "", kImbBadTracking},
    {"TrackingSecondDigit9", "09234567094987654321", "", kImbBadTracking},
    {"TrackingEmpty", "", "", kImbBadTracking},
    {"BothBadRoutingFirst", "0", "1", kImbBadRouting},
};

class ImbBadInput : public testing::TestWithParam<bad_input_case> {};

TEST_P(ImbBadInput, ReturnsItsCodeAndWritesNothing) {
  const bad_input_case& c = GetParam();
  char bars[kImbBarCount + 1];
  // '#' is neither a bar letter nor a terminator, and it fills the terminator's place too, so even
  // an early '\0' written by a refused call shows up.
  std::memset(bars, '#', sizeof bars);
  EXPECT_EQ(ImbCode(c.tracking, c.routing, bars), c.result) << imb_result_name(c.result);
  for (char b : bars) ASSERT_EQ(b, '#');
}

INSTANTIATE_TEST_SUITE_P(Inputs, ImbBadInput, testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest inputs: every codeword stays in range and the bars are whole.
TEST(ImbLimits, LargestTrackingAndRoutingEncode) {
  // The second digit is at most 4, so 94 followed by nines is the highest tracking code. The
  // all-zero code without routing covers the other end.
  char bars[kImbBarCount + 1];
  ASSERT_EQ(ImbCode("94999999999999999999", "99999999999", bars), kImbOk);
  EXPECT_EQ(std::strlen(bars), size_t(kImbBarCount));
  ASSERT_EQ(ImbCode("00000000000000000000", "", bars), kImbOk);
  // strspn() stops at the first character that is not a bar letter, so a full count proves that
  // all the positions hold F, A, D or T.
  EXPECT_EQ(std::strspn(bars, "FADT"), size_t(kImbBarCount));
}

// `n` is the number of set bits in each code of the table, and `built` returns the table's first
// element, with `size` elements behind it.
struct table_case {
  const char* name;
  int n;
  int size;
  const uint16_t* (*built)();
};

const table_case kTables[] = {
    {"FiveOf13", 5, kImb5of13Size, &imb_table_5of13},
    {"TwoOf13", 2, kImb2of13Size, &imb_table_2of13},
};

// Bit 0 is shifted in first and ends as bit 12: 0x001F becomes 0x1F00. A code equal to its own
// reversal is a palindrome.
uint16_t reversed13(uint16_t code) {
  uint16_t r = 0;
  for (int i = 0; i < 13; ++i) r = uint16_t(r << 1 | ((code >> i) & 1));
  return r;
}

class ImbCharacterTable : public testing::TestWithParam<table_case> {};

// Pairs of a code and its reversal from the front, in rising order of the
// smaller code; the codes equal to their reversal from the back.
TEST_P(ImbCharacterTable, HoldsEveryCodeInTheStandardsOrder) {
  const table_case& c = GetParam();
  const uint16_t* table = c.built();
  // The set drops duplicates, so a full count means distinct codes. Together with the bit count
  // and the 13-bit range this proves completeness, as only 1287 such codes have five bits set and
  // 78 have two.
  std::set<uint16_t> seen(table, table + c.size);
  EXPECT_EQ(seen.size(), size_t(c.size));
  int palindromes = 0;
  for (int i = 0; i < c.size; ++i) {
    EXPECT_EQ(std::popcount(table[i]), c.n) << i;
    EXPECT_LT(table[i], 1 << 13);
    palindromes += reversed13(table[i]) == table[i];
  }
  // The palindromes fill the tail, so their number tells where the pairs stop. With two bits set
  // there are 6 of them, one for each position below the middle bit, which leaves 78 - 6 = 72
  // places for pairs.
  const int pairs_end = c.size - palindromes;
  uint16_t previous = 0;
  // Each step takes one pair, smaller code first. `previous` is the smaller code of the pair
  // before, so the first pair has nothing to compare with.
  for (int i = 0; i < pairs_end; i += 2) {
    EXPECT_EQ(table[i + 1], reversed13(table[i])) << i;
    EXPECT_LT(table[i], table[i + 1]) << i;
    if (i > 0) {
      EXPECT_GT(table[i], previous) << i;
    }
    previous = table[i];
  }
  // Filled from the back in rising order, the palindromes fall when read forwards.
  for (int i = pairs_end; i + 1 < c.size; ++i) EXPECT_GT(table[i], table[i + 1]) << "from the back";
}

TEST_P(ImbCharacterTable, WrongSizeWritesNothing) {
  const table_case& c = GetParam();
  // The vector has one element more than the table needs, so the refusal is about the size asked
  // for and not the room. 0xBEEF lies above the 13-bit range and cannot be mistaken for a code.
  std::vector<uint16_t> table(c.size + 1, 0xBEEF);
  EXPECT_EQ(ImbTableNof13(table.data(), c.n, c.size + 1), -1);
  for (uint16_t v : table) ASSERT_EQ(v, 0xBEEF);
  EXPECT_EQ(ImbTableNof13(table.data(), c.n, c.size), c.size);
}

INSTANTIATE_TEST_SUITE_P(Tables, ImbCharacterTable, testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of the 130 character bits raises exactly one bar half.
TEST(ImbBarTable, UsesEveryCharacterBitOnce) {
  // Ten characters of 13 bits are numbered 0 ('A', bit 0) to 129 ('J', bit 12). The 65 bars insert
  // two numbers each, so one repeated bit would leave fewer than 130 in the set.
  std::set<int> bits;
  for (const imb_bar& b : kImbBars) {
    ASSERT_GE(b.descender_character, 'A');
    ASSERT_LE(b.descender_character, 'J');
    ASSERT_GE(b.ascender_character, 'A');
    ASSERT_LE(b.ascender_character, 'J');
    ASSERT_LT(b.descender_bit, 13);
    ASSERT_LT(b.ascender_bit, 13);
    bits.insert((b.descender_character - 'A') * 13 + b.descender_bit);
    bits.insert((b.ascender_character - 'A') * 13 + b.ascender_bit);
  }
  EXPECT_EQ(bits.size(), 130u);
}

using u128 = unsigned __int128;

// Reads the bytes big-endian: n[0] is the most significant.
u128 value_of(const imb_number n) {
  u128 v = 0;
  for (int i = 0; i < kImbNumberBytes; ++i) v = v << 8 | n[i];
  return v;
}

// The inverse of value_of(): fills from the last byte back, and bits of v above the 104th are
// dropped.
void store(u128 v, imb_number n) {
  for (int i = kImbNumberBytes - 1; i >= 0; --i, v >>= 8) n[i] = uint8_t(v);
}

// The 104-bit operations against 128-bit arithmetic on random numbers near
// every size, carries across all 13 bytes included.
TEST(ImbArithmetic, AgreesWith128BitArithmetic) {
  // The fixed seed repeats the same numbers on every run, so a failing round can be reproduced.
  std::mt19937_64 rng(104);
  // Results wrap at 104 bits. A 96-bit value times 1000 can need 106 bits, so the reference
  // product is cut to the same width before comparing.
  const u128 mask = (u128(1) << 104) - 1;
  for (int round = 0; round < 2000; ++round) {
    // The width runs from 1 to 96 bits and starts again: round 95 uses 96 bits, round 96 uses 1.
    const int bits = 1 + round % 96;
    u128 v = (u128(rng()) << 64 | rng()) & ((u128(1) << bits) - 1);
    if (round % 7 == 0) v = (u128(1) << bits) - 1;  // all ones: carries run the length
    const uint32_t small = uint32_t(rng() % 1000) + 1;
    // The added 1 keeps the divisor within 1 to 65535, never zero.
    const uint16_t divisor = uint16_t(rng() % 65535 + 1);
    imb_number n;

    // The operations change n in place, so v is stored again before each one.
    store(v, n);
    ImbMultiply(n, small);
    EXPECT_TRUE(value_of(n) == ((v * small) & mask)) << round;

    store(v, n);
    ImbAdd(n, small);
    EXPECT_TRUE(value_of(n) == ((v + small) & mask)) << round;

    store(v, n);
    const uint32_t remainder = ImbDivide(n, divisor);
    EXPECT_TRUE(value_of(n) == v / divisor) << round;
    EXPECT_EQ(remainder, uint32_t(v % divisor)) << round;
  }
}

// The frame check sequence covers the 102 low bits only.
TEST(ImbCrc11, IgnoresTheTopTwoBits) {
  imb_steps steps;
  ASSERT_EQ(ImbEncode(kExampleTracking, "01234567891", &steps), kImbOk);
  imb_number raised;
  std::memcpy(raised, steps.binary, kImbNumberBytes);
  // 104 bits less 102 leaves the two top bits of the first byte, which is the mask 0xC0.
  raised[0] |= 0xC0;
  EXPECT_EQ(ImbCrc11(raised), steps.fcs);
  // Flipping the lowest bit must change the result; without this check a function that ignored its
  // input could pass.
  raised[kImbNumberBytes - 1] ^= 1;
  EXPECT_NE(ImbCrc11(raised), steps.fcs);
}

}  // namespace

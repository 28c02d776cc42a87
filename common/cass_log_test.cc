/*
 * Pins down the text form that the CASS log functions write and read: hexadecimal digits, bit
 * order within the sets, the joined log text and the name tables. The log functions work on the
 * calling thread's record, and the token count sits beside it in the same context, so the tests
 * that use them go through CassLogTest, which zeroes both beforehand.
 */
#include "common/cass_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "common/thread_context.h"

namespace {

auto case_name = [](const auto& info) { return std::string(info.param.name); };

// A clean CASS log record and token count for each test.
class CassLogTest : public testing::Test {
 protected:
  // The context outlives a test, so leftovers from an earlier test on this thread must go before
  // the next one starts.
  CassLogTest() {
    log() = CASS_LOG{};
    thread_common_context().input_token_count = 0;
  }
  ~CassLogTest() override { thread_common_context().input_token_count = 0; }
  static CASS_LOG& log() { return thread_common_context().cass_log; }
};

TEST(Hex, EncodesUpperCaseHighNibbleFirst) {
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x1F, 0xFF};
  // Two digits for each of 4 bytes, plus the NUL.
  char out[9];
  hex_encode(bytes, 4, out);
  EXPECT_STREQ(out, "00AB1FFF");
  // Encoding nothing still writes the NUL, which clears the earlier text.
  hex_encode(bytes, 0, out);
  EXPECT_STREQ(out, "");
}

struct DecodeCase {
  const char* name;
  const char* text;
  std::size_t n;
  bool ok;
  std::uint8_t first, second;
};

class HexDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(HexDecode, ReadsDigitsOrLeavesBytes) {
  const DecodeCase& c = GetParam();
  std::uint8_t bytes[2] = {0x55, 0x55};
  EXPECT_EQ(hex_decode(c.text, bytes, c.n), c.ok);
  EXPECT_EQ(bytes[0], c.first);
  EXPECT_EQ(bytes[1], c.second);
}

// A refused text leaves both bytes at 0x55. For A1F with n = 2 even the first byte stays, though
// its two digits are valid, so a failed read gives no partial result.
INSTANTIATE_TEST_SUITE_P(Cases, HexDecode,
                         testing::Values(DecodeCase{"TwoBytes", "A10F", 2, true, 0xA1, 0x0F},
                                         DecodeCase{"ReadsOnlyN", "7F00XYZ", 1, true, 0x7F, 0x55},
                                         DecodeCase{"LowerCaseRefused", "a10f", 2, false, 0x55, 0x55},
                                         DecodeCase{"LetterPastFRefused", "G0", 1, false, 0x55, 0x55},
                                         DecodeCase{"ShortTextRefused", "A1F", 2, false, 0x55, 0x55},
                                         DecodeCase{"NullText", nullptr, 1, false, 0x55, 0x55},
                                         DecodeCase{"NothingToRead", "", 0, true, 0x55, 0x55}),
                         case_name);

struct BitCase {
  const char* name;
  // One of flags_set, penalty_set or bonus_set; the texts of all three sets are compared, so a bit
  // that lands in the wrong set is seen.
  void (*set)(int);
  int bit;
  const char* flags;
  const char* penalties;
  const char* bonuses;
};

class CassBits : public CassLogTest, public testing::WithParamInterface<BitCase> {};

TEST_P(CassBits, LandInTheirByteLeastSignificantFirst) {
  const BitCase& c = GetParam();
  c.set(c.bit);
  flags_hex();
  penalty_hex();
  bonus_hex();
  EXPECT_STREQ(log().flags_text, c.flags);
  EXPECT_STREQ(log().penalties_text, c.penalties);
  EXPECT_STREQ(log().bonuses_text, c.bonuses);
}

constexpr const char* kZero18 = "000000000000000000";

// Bit b is mask 1 << (b % 8) in byte b / 8: flag 9 is 0x02 in byte 1, so the digits start 0002,
// and bonus 15 is 0x80 in byte 1. Bits outside a set, below zero or past its end, change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CassBits,
    testing::Values(BitCase{"Flag0", flags_set, 0, "010000000000000000", kZero18, "0000"},
                    BitCase{"Flag9", flags_set, 9, "000200000000000000", kZero18, "0000"},
                    BitCase{"Flag64", flags_set, 64, "000000000000000001", kZero18, "0000"},
                    BitCase{"Flag71", flags_set, 71, "000000000000000080", kZero18, "0000"},
                    BitCase{"Flag72Ignored", flags_set, 72, kZero18, kZero18, "0000"},
                    BitCase{"FlagNegativeIgnored", flags_set, -1, kZero18, kZero18, "0000"},
                    BitCase{"Penalty7", penalty_set, 7, kZero18, "800000000000000000", "0000"},
                    BitCase{"Penalty71", penalty_set, 71, kZero18, "000000000000000080", "0000"},
                    BitCase{"Penalty72Ignored", penalty_set, 72, kZero18, kZero18, "0000"},
                    BitCase{"Bonus0", bonus_set, 0, kZero18, kZero18, "0100"},
                    BitCase{"Bonus15", bonus_set, 15, kZero18, kZero18, "0080"},
                    BitCase{"Bonus16Ignored", bonus_set, 16, kZero18, kZero18, "0000"}),
    case_name);

TEST_F(CassLogTest, TestAndClear) {
  flags_set(49);
  EXPECT_NE(flags_test(49), 0);
  // 48 shares its byte with 49, so this tells a test of the bit from a test of the byte.
  EXPECT_EQ(flags_test(48), 0);
  EXPECT_EQ(flags_test(72), 0);
  EXPECT_EQ(flags_test(-5), 0);
  penalty_set(3);
  bonus_set(3);
  flags_clear();
  penalty_clear();
  bonus_clear();
  EXPECT_EQ(flags_test(49), 0);
  const CASS_LOG zero{};
  EXPECT_EQ(std::memcmp(&log().flags, &zero.flags, sizeof zero.flags), 0);
  EXPECT_EQ(std::memcmp(&log().penalties, &zero.penalties, sizeof zero.penalties), 0);
  EXPECT_EQ(std::memcmp(&log().bonuses, &zero.bonuses, sizeof zero.bonuses), 0);
}

TEST_F(CassLogTest, TextJoinsTokenPartSetsAndZip4Part) {
  thread_common_context().input_token_count = 3;
  ASSERT_TRUE(casslog_set_score(0, 100));
  ASSERT_TRUE(casslog_set_score(1, 124));
  ASSERT_TRUE(casslog_set_score(2, 0));
  casslog_set_excluded(1);
  // Flag 6 is 0x40 in byte 0, penalty 8 is 0x01 in byte 1 and bonus 13 is 0x20 in byte 1.
  flags_set(6);
  penalty_set(8);
  bonus_set(13);
  char zip4[32];
  // Four digits, for status and note count, and 11 characters of body.
  ASSERT_EQ(casslog_zip4_part(kZip4Success, kZip4NoNotes, "1234/C001/Y", zip4, sizeof zip4), 15);
  EXPECT_STREQ(zip4, "10FF1234/C001/Y");
  char out[256];
  // The totals take one byte each: 300 & 0xFF is 44, written 2C.
  const int length = casslog_text(out, sizeof out, zip4, 5, 300);
  EXPECT_STREQ(out,
               "03"
               "647C00"
               "01052C"  // excluded 1, penalty 5, bonus 300 & 0xFF
               "400000000000000000"
               "000100000000000000"
               "0020"
               "10FF1234/C001/Y");
  EXPECT_EQ(length, static_cast<int>(std::strlen(out)));
}

TEST_F(CassLogTest, TokenPartHoldsAtMost28Scores) {
  // The context may count more tokens than a log holds; the text then says 1C, which is 28.
  thread_common_context().input_token_count = 31;
  for (int i = 0; i < 31; ++i) {
    EXPECT_EQ(casslog_set_score(i, 100), i < kCassMaxTokens) << i;
  }
  EXPECT_FALSE(casslog_set_score(-1, 100));
  casslog_set_excluded(40);  // more than the part holds: capped at 28
  char out[256];
  casslog_text(out, sizeof out, nullptr, 1, 2);
  const std::string text = out;
  // The token part is 2 * (28 + 4) = 64 digits, followed by the three sets.
  ASSERT_EQ(text.size(), 64u + 18 + 18 + 4);
  EXPECT_EQ(text.substr(0, 2), "1C");
  std::string scores;
  for (int i = 0; i < kCassMaxTokens; ++i) scores += "64";
  EXPECT_EQ(text.substr(2, 56), scores);
  EXPECT_EQ(text.substr(58, 6), "1C0102");
}

TEST_F(CassLogTest, TextIsCutToTheBuffer) {
  char out[10];
  // Nine characters and the NUL fill the buffer; the result is the length written, not the length
  // the full text would have.
  EXPECT_EQ(casslog_text(out, sizeof out, "ZIP4PART", 0, 0), 9);
  EXPECT_STREQ(out, "000000000");
}

TEST_F(CassLogTest, ResetClearsTokenPart) {
  thread_common_context().input_token_count = 2;
  casslog_set_score(0, 77);
  casslog_reset();
  for (std::uint8_t b : log().token_part) EXPECT_EQ(b, 0);
}

struct MethodCase {
  const char* name;
  int method;
  const char* expected;
};

class MatchMethod : public testing::TestWithParam<MethodCase> {};

TEST_P(MatchMethod, Names) { EXPECT_STREQ(match_method_name(GetParam().method), GetParam().expected); }

// -1 has a name of its own, while 0, -2 and 25 give UNKNOWN.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchMethod,
    testing::Values(MethodCase{"MinusOneIsClone", -1, "CLONE"}, MethodCase{"ZeroIsUnknown", 0, "UNKNOWN"},
                    MethodCase{"First", 1, "PUB28_EXACT"}, MethodCase{"Analysis", 15, "ANALYSIS"},
                    MethodCase{"Last", 24, "DEFAULT_UNIQUE_ZIP"}, MethodCase{"PastLast", 25, "UNKNOWN"},
                    MethodCase{"MinusTwo", -2, "UNKNOWN"}),
    case_name);

TEST(CassNames, TablesHaveTheirSizesAndForms) {
  EXPECT_STREQ(cass_flag_name(0), "GENERAL DELIVERY");
  EXPECT_STREQ(cass_flag_name(6), "STREET");
  EXPECT_STREQ(cass_flag_name(7), "\n\tDEFAULT RANGE");
  EXPECT_STREQ(cass_flag_name(41), "\n\tSWAPPED RECIPIENT AND ADDRESS LINE ");
  // The literal is broken after \x91 because B is a hexadecimal digit and would extend the escape.
  EXPECT_STREQ(cass_flag_name(55),
               "\n\tSTOP: STANDALONE \x91"
               "BUZON\x92 IN PUERTO RICO");
  EXPECT_STREQ(cass_flag_name(56),
               "\n\nSTOP: NUMBER EDIT FLAGS \x91"
               "A\x92 AND \x91"
               "M\x92");
  EXPECT_STREQ(cass_flag_name(64), "\n\tSTOP: BOTH SUFFIX AND DIRECTIONAL CHANGED");
  // flags_set accepts bits up to 71, but names end at 64.
  EXPECT_EQ(cass_flag_name(65), nullptr);
  EXPECT_STREQ(cass_penalty_name(71), "\n\tDUAL-ADDRESS TYPE G (15)");
  EXPECT_EQ(cass_penalty_name(72), nullptr);
  EXPECT_STREQ(cass_bonus_name(15), "\n\tUNIQUE ZIP TABLE TECHNIQUE BONUS (10)");
  EXPECT_EQ(cass_bonus_name(16), nullptr);
  EXPECT_EQ(cass_token_class_name(120), nullptr);
  EXPECT_STREQ(cass_token_class_name(121), "(NSN-PRIMARY)");
  EXPECT_STREQ(cass_token_class_name(127), "(BAD-ZIP)(ZIP-STC-CONFLICT)");
  EXPECT_EQ(cass_token_class_name(128), nullptr);
}

// Every penalty and bonus text ends with its points in parentheses; the
// points column must agree with the first value there.
TEST(CassNames, PointsAgreeWithTheirTexts) {
  // Matches a final parenthesis group that begins with a number and captures that number: (5 / 15
  // ALT HIGHRISE) gives 5.
  const std::regex points_at_end(R"(\((\d+)[^()]*\)$)");
  auto check = [&](const char* (*name)(int), int (*points)(int), int bits) {
    for (int bit = 0; bit < bits; ++bit) {
      SCOPED_TRACE(bit);
      const std::string text = name(bit);
      // A failed ASSERT leaves just the lambda, so the bonus table is still checked after a
      // failure in the penalty table.
      ASSERT_EQ(text.substr(0, 2), "\n\t");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(text, m, points_at_end)) << text;
      EXPECT_EQ(points(bit), std::stoi(m[1].str()));
    }
  };
  check(cass_penalty_name, cass_penalty_points, kCassPenaltyBits);
  check(cass_bonus_name, cass_bonus_points, kCassBonusBits);
  EXPECT_EQ(cass_penalty_points(9), 5);    // "5 / 15 ALT HIGHRISE"
  EXPECT_EQ(cass_penalty_points(22), 15);  // "15 / 25 ALT HIGHRISE"
  EXPECT_EQ(cass_penalty_points(72), 0);
}

}  // namespace

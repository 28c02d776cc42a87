/*
 * Checks the ZIP+4 header and record decoders against byte strings written out in hex. Two
 * parameterized suites turn a case's hex text into bytes, decode them and compare: headers field
 * by field, records as one line of text each, so a single string comparison covers the printed
 * fields. Record cases run one decoder until no bytes are left, which matters because a record can
 * take its route from the one before it. A last test cuts a run of seven records at each length
 * short of the whole and expects a refusal.
 */
#include "refdata/zip4_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/zip4_describe.h"
#include "refdata/zip4_test_bytes.h"

namespace {

using zip4test::hex_bytes;

// One header and what it decodes to. When complete is false the other expectations are zeros that
// the test does not look at, as the decoder has refused the bytes.
struct HeaderCase {
  const char* name;
  const char* hex;
  bool complete;
  int kind;
  // The flag byte plus the widths of length and count: 1 + 1 + 1 = 3 at the least, 1 + 4 + 2 = 7
  // at the most.
  int header_size;
  // Stored less one, low byte first: the bytes 34 12 are 0x1234 and give 0x1235. FF FF FF FF gives
  // 2^32, which needs the 64-bit type.
  uint64_t length;
  // Also stored less one, so a zero byte means one record and FF 00 in two bytes means 0x00FF + 1
  // = 256.
  uint32_t count;
};

class Zip4Header : public testing::TestWithParam<HeaderCase> {};

TEST_P(Zip4Header, ReadsWidthsByTheHeaderByte) {
  const HeaderCase& c = GetParam();
  const std::vector<uint8_t> bytes = hex_bytes(c.hex);
  zip4_block_header h;
  ASSERT_EQ(zip4_decode_header(bytes, &h), c.complete);
  if (!c.complete) return;
  EXPECT_EQ(h.kind, c.kind);
  EXPECT_EQ(h.header_size, c.header_size);
  EXPECT_EQ(h.length, c.length);
  EXPECT_EQ(h.count, c.count);
}

// The first byte picks the layout: its low two bits are the kind, bit 5 widens the count to two
// bytes, and the top two bits set the length's width (00 and 11 one byte, 01 two, 10 four). A0 00
// 00 01 00 FF FF is thus kind 0 with the length 0x10000 + 1 = 65537 and the count 0xFFFF + 1 =
// 65536. The byte 1D also sets bits 2 to 4 and still reads as kind 1 with one-byte widths.
INSTANTIATE_TEST_SUITE_P(
    Headers, Zip4Header,
    testing::Values(HeaderCase{"OneByteLength", "00 09 01", true, 0, 3, 10, 2},
                    HeaderCase{"Bits11ReadOneByteLength", "C3 09 01 FF", true, 3, 3, 10, 2},
                    HeaderCase{"TwoByteLength", "41 34 12 00", true, 1, 4, 0x1235, 1},
                    HeaderCase{"FourByteLength", "82 FF FF FF FF 00", true, 2, 6, 0x100000000ULL, 1},
                    HeaderCase{"TwoByteCount", "20 05 FF 00", true, 0, 4, 6, 256},
                    HeaderCase{"FourByteLengthTwoByteCount", "A0 00 00 01 00 FF FF", true, 0, 7, 65537, 65536},
                    HeaderCase{"UnreadBitsIgnored", "1D 00 00", true, 1, 3, 1, 1},
                    HeaderCase{"EmptyIsIncomplete", "", false, 0, 0, 0, 0},
                    HeaderCase{"CutLength", "41 34", false, 0, 0, 0, 0},
                    HeaderCase{"CutCount", "20 05 01", false, 0, 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

// One block's record bytes and the lines they must decode to. The kind is given apart from the
// bytes because it stands in the block header, and it changes what flag bits mean: 40 makes a
// special record in kind 0 but adds an add-on high in kinds 1 and 3.
struct RecordCase {
  const char* name;
  int kind;
  // Matters to kind-2 records without a route of their own: "RR 12" becomes R012, "HC 5" becomes
  // H005, and an empty text leaves the route empty.
  const char* caller_route;
  // A plain kind-0 record is a flag byte, an add-on word, a route number and the range, words low
  // byte first. In 00 D2 04 05 64 00 C6 00 the add-on is 0x04D2 = 1234, route 05 takes the default
  // letter C, and the range is 0x64 to 0xC6, 100 to 198. Bit 15 of a 16-bit low means the high
  // equals it: 0A 80 is 10 to 10, with no high stored. Bit 14 of the add-on word keeps the
  // previous route: 0B 40 is add-on 11 without route bytes.
  const char* hex;       // the record bytes of the block
  // The marks at the end are T for texts, S for a special or non-delivery record, N for no number,
  // L for marked L and A for an add-on range, with a hyphen for none.
  const char* expected;  // zip4_record_line of each record, one a line
};

class Zip4RecordDecode : public testing::TestWithParam<RecordCase> {};

TEST_P(Zip4RecordDecode, DecodesEveryField) {
  const RecordCase& c = GetParam();
  const std::vector<uint8_t> bytes = hex_bytes(c.hex);
  // The decoder reads through a span, so the vector must stay alive and unchanged while it runs.
  zip4_record_decoder decoder(bytes, c.kind, c.caller_route);
  std::string lines;
  // Reused for every record, so a field left standing from the record before would show up in the
  // next line.
  zip4_record r;
  for (int position = 1; decoder.remaining() > 0; ++position) {
    // ASSERT, not EXPECT: after a refusal r holds nothing meaningful, and the loop might go on
    // with bytes still left.
    ASSERT_TRUE(decoder.next(&r)) << "record " << position;
    lines += zip4_record_line(position, r) + "\n";
  }
  EXPECT_EQ(lines, c.expected);
}

// Record lines: position, low, high, add-on low, add-on high, route,
// parity, city key, auxiliary number, marks.
INSTANTIATE_TEST_SUITE_P(
    Street, Zip4RecordDecode,
    testing::Values(
        RecordCase{"DefaultRouteC", 0, "", "00 D2 04 05 64 00 C6 00", "1\t100\t198\t1234\t1234\tC005\tE\t-1\t0\t-\n"},
        RecordCase{"RouteTypeAnd16BitNumber", 0, "", "03 D2 04 52 2C 01 65 00 C7 00",
                   "1\t101\t199\t1234\t1234\tR300\tO\t-1\t0\t-\n"},
        RecordCase{"KeepPreviousRoute", 0, "", "01 0A 00 48 07 0A 80  00 0B 40 0C 80",
                   "1\t10\t10\t0010\t0010\tH007\tE\t-1\t0\t-\n2\t12\t12\t0011\t0011\tH007\tE\t-1\t0\t-\n"},
        RecordCase{"KeptRouteAtBlockStartIsEmpty", 0, "", "00 05 40 0C 80", "1\t12\t12\t0005\t0005\t\tE\t-1\t0\t-\n"},
        RecordCase{"NdelFFFEKeepsRoute", 0, "", "00 01 00 03 02 80  00 FE FF 04 80",
                   "1\t2\t2\t0001\t0001\tC003\tE\t-1\t0\t-\n2\t4\t4\tNDEL\tNDEL\tC003\tE\t-1\t0\tS\n"},
        RecordCase{"Ndel8000ReadsRoute", 0, "", "00 01 00 03 02 80  00 00 80 09 04 80",
                   "1\t2\t2\t0001\t0001\tC003\tE\t-1\t0\t-\n2\t4\t4\tNDEL\tNDEL\tC009\tE\t-1\t0\tS\n"},
        RecordCase{"NdelFFFDReadsRoute", 0, "", "00 01 00 03 02 80  00 FD FF 09 04 80",
                   "1\t2\t2\t0001\t0001\tC003\tE\t-1\t0\t-\n2\t4\t4\tNDEL\tNDEL\tC009\tE\t-1\t0\tS\n"},
        RecordCase{"NdelFFFFReadsRoute", 0, "", "00 01 00 03 02 80  00 FF FF 09 04 80",
                   "1\t2\t2\t0001\t0001\tC003\tE\t-1\t0\t-\n2\t4\t4\tNDEL\tNDEL\tC009\tE\t-1\t0\tS\n"},
        RecordCase{"SpecialAltr", 0, "", "41 2C 01", "1\t300\t300\tALTR\tALTR\tBLDG\tE\t-1\t0\tS\n"},
        RecordCase{"SpecialAltrBeatsFirm", 0, "", "43 05 00", "1\t5\t5\tALTR\tALTR\tBLDG\tO\t-1\t0\tS\n"},
        RecordCase{"SpecialFirmName", 0, "", "52 04 41 43 4D 45", "1\tACME\tACME\tFIRM\tFIRM\tFIRM\tB\t-1\t0\tTS\n"},
        RecordCase{"SpecialBldg32BitNumber", 0, "", "44 A0 86 01 00",
                   "1\t100000\t100000\tBLDG\tBLDG\tBLDG\tE\t-1\t0\tS\n"},
        RecordCase{"SpecialNumberZeroHasNoNumber", 0, "", "40 00 00",
                   "1\t-DR-\t-DR-\tBLDG\tBLDG\tBLDG\tB\t-1\t0\tSN\n"},
        RecordCase{"SpecialLeavesThePreviousRoute", 0, "", "00 01 00 03 02 80  40 07 00  00 02 40 06 80",
                   "1\t2\t2\t0001\t0001\tC003\tE\t-1\t0\t-\n2\t7\t7\tBLDG\tBLDG\tBLDG\tO\t-1\t0\tS\n"
                   "3\t6\t6\t0002\t0002\tC003\tE\t-1\t0\t-\n"},
        RecordCase{"TextRangeHighEqualsLow", 0, "", "04 01 00 01 83 31 32 41",
                   "1\t12A\t12A\t0001\t0001\tC001\tE\t-1\t0\tT\n"},
        RecordCase{"TextRangeWithHigh", 0, "", "04 01 00 01 02 31 41 02 31 46",
                   "1\t1A\t1F\t0001\t0001\tC001\tO\t-1\t0\tT\n"},
        RecordCase{"Low16High32", 0, "", "08 01 00 01 0A 00 A0 86 01 00",
                   "1\t10\t100000\t0001\t0001\tC001\tE\t-1\t0\t-\n"},
        RecordCase{"Low32HighEqualsLow", 0, "", "0C 01 00 01 A0 86 01 80",
                   "1\t100000\t100000\t0001\t0001\tC001\tE\t-1\t0\t-\n"},
        RecordCase{"Low32High32", 0, "", "0C 01 00 01 A0 86 01 00 40 0D 03 00",
                   "1\t100000\t200000\t0001\t0001\tC001\tE\t-1\t0\t-\n"},
        RecordCase{"NumericLowZeroHasNoNumber", 0, "", "00 01 00 01 00 00 00 00",
                   "1\t-DR-\t-DR-\t0001\t0001\tC001\tB\t-1\t0\tN\n"},
        RecordCase{"ParityBothFlag", 0, "", "10 01 00 01 65 80", "1\t101\t101\t0001\t0001\tC001\tB\t-1\t0\t-\n"},
        RecordCase{"StreetBit5MarksL", 0, "", "20 01 00 01 65 80", "1\t101\t101\t0001\t0001\tC001\tO\t-1\t0\tL\n"},
        RecordCase{"ExtensionCityKey", 0, "", "80 01 00 01 65 80 39 30",
                   "1\t101\t101\t0001\t0001\tC001\tO\t12345\t0\t-\n"},
        RecordCase{"ExtensionAux01", 0, "", "80 01 00 01 65 80 23 41",
                   "1\t101\t101\t0001\t0001\tC001\tO\t-1\t291\t-\n"},
        RecordCase{"ExtensionAux10", 0, "", "80 01 00 01 65 80 23 81",
                   "1\t101\t101\t0001\t0001\tC001\tO\t-1\t291\t-\n"},
        RecordCase{"ExtensionAuxAndCity", 0, "", "80 01 00 01 65 80 FF FF 10 27",
                   "1\t101\t101\t0001\t0001\tC001\tO\t10000\t16383\t-\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// In kind 1 a route without a letter is B, and a stored L reads as B with the L mark. Bit 5
// spreads add-ons over the boxes: from 100 for boxes 1 to 9 the high is 100 + (9 - 1) = 108, but a
// non-delivery code or text range is not spread. Bit 6 reads an add-on high after any extension:
// C0 64 00 01 01 80 05 00 C8 00 gives city key 5, then 0xC8 = 200. In kinds 2 and 3 bit 5 marks L
// instead.
INSTANTIATE_TEST_SUITE_P(
    BoxHighriseRural, Zip4RecordDecode,
    testing::Values(
        RecordCase{"BoxDefaultRouteB", 1, "", "00 01 00 02 05 80", "1\t5\t5\t0001\t0001\tB002\tO\t-1\t0\t-\n"},
        RecordCase{"BoxRouteLReadsBMarkedL", 1, "", "01 01 00 4C 02 05 80", "1\t5\t5\t0001\t0001\tB002\tO\t-1\t0\tL\n"},
        RecordCase{"BoxRouteLowerLReadsLowerB", 1, "", "01 01 00 6C 02 05 80",
                   "1\t5\t5\t0001\t0001\tb002\tO\t-1\t0\tL\n"},
        RecordCase{"BoxAddonANumber", 1, "", "20 64 00 01 01 00 09 00", "1\t1\t9\t0100\t0108\tB001\tO\t-1\t0\tA\n"},
        RecordCase{"BoxAddonHighWord", 1, "", "40 64 00 01 01 00 09 00 C8 00",
                   "1\t1\t9\t0100\t0200\tB001\tO\t-1\t0\tA\n"},
        RecordCase{"BoxNdelDoesNotSpread", 1, "", "20 00 80 01 01 00 09 00",
                   "1\t1\t9\tNDEL\tNDEL\tB001\tO\t-1\t0\tS\n"},
        RecordCase{"BoxTextRangeBit5DoesNothing", 1, "", "24 01 00 01 81 41",
                   "1\tA\tA\t0001\t0001\tB001\tB\t-1\t0\tT\n"},
        RecordCase{"ExtensionBeforeAddonHigh", 1, "", "C0 64 00 01 01 80 05 00 C8 00",
                   "1\t1\t1\t0100\t0200\tB001\tO\t5\t0\tA\n"},
        RecordCase{"HighriseAddonHigh", 3, "", "40 64 00 01 01 00 09 00 C8 00",
                   "1\t1\t9\t0100\t0200\tC001\tO\t-1\t0\tA\n"},
        RecordCase{"HighriseBit5MarksL", 3, "", "20 64 00 01 01 00 09 00", "1\t1\t9\t0100\t0100\tC001\tO\t-1\t0\tL\n"},
        RecordCase{"HighriseBit6IsNotSpecial", 3, "", "40 05 00 02 07 80 09 00",
                   "1\t7\t7\t0005\t0009\tC002\tO\t-1\t0\tA\n"},
        RecordCase{"RuralCallerRouteRR", 2, "RR 12", "00 01 00 05 80", "1\t5\t5\t0001\t0001\tR012\tO\t-1\t0\t-\n"},
        RecordCase{"RuralCallerRouteHC", 2, "HC 5", "00 01 00 05 80", "1\t5\t5\t0001\t0001\tH005\tO\t-1\t0\t-\n"},
        RecordCase{"RuralShortCallerRoute", 2, "R", "00 01 00 05 80", "1\t5\t5\t0001\t0001\tR000\tO\t-1\t0\t-\n"},
        RecordCase{"RuralNoCallerRoute", 2, "", "00 01 00 05 80", "1\t5\t5\t0001\t0001\t\tO\t-1\t0\t-\n"},
        RecordCase{"RuralOwnRoute", 2, "RR 12", "01 01 00 52 07 05 80", "1\t5\t5\t0001\t0001\tR007\tO\t-1\t0\t-\n"},
        RecordCase{"RuralIgnoresTheKeepBit", 2, "RR 3", "01 01 00 52 07 05 80  00 01 40 06 80",
                   "1\t5\t5\t0001\t0001\tR007\tO\t-1\t0\t-\n2\t6\t6\t0001\t0001\tR003\tE\t-1\t0\t-\n"},
        RecordCase{"RuralBit6ReadsNoAddonHigh", 2, "RR 3", "40 01 00 05 80",
                   "1\t5\t5\t0001\t0001\tR003\tO\t-1\t0\t-\n"},
        RecordCase{"RuralBit5MarksL", 2, "RR 3", "20 01 00 05 80", "1\t5\t5\t0001\t0001\tR003\tO\t-1\t0\tL\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// Every cut of a block's records ends inside some record, which the
// decoder refuses without reading past the cut.
TEST(Zip4RecordDamage, EveryCutIsRefused) {
  // Seven kind-0 records with different layouts. The last ends in an extension: FF FF has both top
  // bits set, so it gives the auxiliary number 0x3FFF and a city key word follows, 10 27 = 10000.
  const std::vector<uint8_t> whole = hex_bytes(
      "01 0A 00 48 07 0A 80  00 0B 40 0C 80  52 04 41 43 4D 45  44 A0 86 01 00  04 01 00 01 02 31 41 02 31 46"
      "  0C 01 00 01 A0 86 01 00 40 0D 03 00  80 01 00 01 65 80 FF FF 10 27");
  // Stops short of the full size, at which all seven records decode. A cut on a record boundary
  // counts too: after 7 bytes the first record is whole and the second call finds nothing to read.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    // A copy of exactly the cut length, so a read past the cut would leave the vector instead of
    // finding the next genuine byte.
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    zip4_record_decoder decoder(part, 0, "");
    zip4_record r;
    bool refused = false;
    // Seven calls are enough, because fewer than seven whole records fit in a cut.
    for (int i = 0; i < 7 && !refused; ++i) refused = !decoder.next(&r);
    EXPECT_TRUE(refused);
  }
}

}  // namespace

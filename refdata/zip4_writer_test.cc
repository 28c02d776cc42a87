/*
 * Round-trip tests for the ZIP+4 block encoder: records go through add_block, the resulting bytes
 * are decoded with the reader's functions, and the result is compared with the input field by
 * field. The sample blocks are also dumped as text and compared with a checked-in file, which
 * catches a change in what the samples decode to. Further tests cover the header widths on
 * generated blocks, the refusal of records that have no encoding, and writing to disk.
 */
#include "refdata/zip4_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "refdata/zip4_block.h"
#include "refdata/zip4_describe.h"
#include "refdata/zip4_record.h"
#include "refdata/zip4_scan.h"
#include "refdata/zip4_test_blocks.h"
#include "tests/support/test_support.h"

namespace {

using namespace zip4test;

// The decoded sample blocks, checked in; NUV_UPDATE_GOLDEN=1 rewrites it.
const std::string kGolden =
    (std::filesystem::path(nuvtest::source_dir()) / "refdata" / "testdata" / "zip4_blocks.golden").string();

// The text line is compared first, with record number 0 on both sides, so a difference there comes
// from the records alone. The single fields follow. low, high and route are compared as C strings,
// so bytes after their terminator do not count.
void expect_same_record(const zip4_record& got, const zip4_record& want) {
  EXPECT_EQ(zip4_record_line(0, got), zip4_record_line(0, want));
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.special, want.special);
  EXPECT_EQ(got.addon_range, want.addon_range);
  EXPECT_EQ(got.no_number, want.no_number);
  EXPECT_EQ(got.city_key, want.city_key);
  EXPECT_EQ(got.addon_low, want.addon_low);
  EXPECT_EQ(got.addon_high, want.addon_high);
  EXPECT_EQ(got.aux, want.aux);
  EXPECT_STREQ(got.low, want.low);
  EXPECT_STREQ(got.high, want.high);
  EXPECT_STREQ(got.route, want.route);
  EXPECT_EQ(got.parity, want.parity);
  EXPECT_EQ(got.flags, want.flags);
}

// Decodes the block the writer put at offset.
std::vector<zip4_record> decode_at(const std::vector<uint8_t>& file, int64_t offset) {
  // The checks here do not stop on failure, because gtest's fatal assertions need a void function.
  // Callers therefore assert the number of records before they index into the result.
  zip4_block_header h;
  // offset must not be negative: -1 would become a huge size in the cast, and subspan past the end
  // is undefined. The callers assert this first.
  const auto rest = std::span<const uint8_t>(file).subspan(static_cast<std::size_t>(offset));
  EXPECT_TRUE(zip4_decode_header(rest, &h));
  // The view starts after the header and covers h.length bytes, so blocks that follow in the same
  // file stay out of it.
  zip4_block_view view{h.kind, h.count, rest.subspan(h.header_size, h.length)};
  std::vector<zip4_record> records;
  EXPECT_GE(zip4_decode_block(view, "", &records), 0);
  return records;
}

// One writer takes all the samples, so blocks at offsets past 0 are decoded too, and the offsets
// in the golden text depend on the size of every earlier block. Changing or inserting a sample
// shifts the "block" lines after it.
TEST(Zip4WriterRoundTrip, SampleBlocksOfEveryKindDecodeToTheirRecords) {
  zip4_file_writer writer;
  std::string error;
  std::string golden;
  for (const test_block& b : sample_blocks()) {
    SCOPED_TRACE(b.name);
    const int64_t offset = writer.add_block(b.kind, b.records, &error);
    ASSERT_GE(offset, 0) << error;
    const std::vector<zip4_record> decoded = decode_at(writer.bytes(), offset);
    ASSERT_EQ(decoded.size(), b.records.size());
    golden += "block " + std::to_string(offset) + " " + b.name + " kind " + std::to_string(b.kind) + "\n";
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      SCOPED_TRACE(i + 1);
      expect_same_record(decoded[i], b.records[i]);
      // The golden text is built from the decoded records, not from the input, and numbers them
      // from 1.
      golden += zip4_record_line(static_cast<int>(i + 1), decoded[i]) + "\n";
    }
  }
  // The rewrite comes before the comparison, so an update run compares with the text it has just
  // written. A refused block or a wrong record count leaves the test at an ASSERT above and never
  // reaches the golden file.
  if (const char* update = std::getenv("NUV_UPDATE_GOLDEN"); update != nullptr && update[0] == '1') {
    nuvtest::write_file(kGolden, golden);
  }
  EXPECT_EQ(golden, nuvtest::read_file(kGolden));
}

TEST(Zip4WriterRoundTrip, GeneratedBlocksOfEveryKindAndHeaderWidth) {
  struct sizes {
    int kind;
    int count;
    int header_byte;  // the header byte's width bits and kind
  };
  // 3 records: 1-byte fields; 300: 2-byte length and count; 12000: 4-byte length.
  const sizes cases[] = {{0, 3, 0x00},   {1, 3, 0x01},   {2, 3, 0x02},     {3, 3, 0x03},
                         {0, 300, 0x60}, {1, 300, 0x61}, {2, 12000, 0xA2}, {3, 12000, 0xA3}};
  for (const sizes& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
    // As kind is below 4, count * 4 + kind differs for each case: 3 records of kind 0 give 12,
    // 12000 of kind 3 give 48003. The values are fixed, so each run makes the same calls.
    const test_block b = generated_block(static_cast<unsigned>(c.count * 4 + c.kind), c.kind, c.count);
    zip4_file_writer writer;
    std::string error;
    const int64_t offset = writer.add_block(b.kind, b.records, &error);
    ASSERT_EQ(offset, 0) << error;
    // The kind sits in the low bits under the width bits: 0x61 is 0x60 for 2-byte length and
    // count, plus kind 1.
    EXPECT_EQ(writer.bytes()[0], c.header_byte);
    const std::vector<zip4_record> decoded = decode_at(writer.bytes(), 0);
    ASSERT_EQ(decoded.size(), b.records.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      SCOPED_TRACE(i + 1);
      expect_same_record(decoded[i], b.records[i]);
      // Stops at the first bad record instead of reporting up to 12000 of them. HasFailure covers
      // the whole test, so a wrong header byte also ends it after one record, and the later cases
      // do not run.
      if (testing::Test::HasFailure()) return;
    }
  }
}

struct RefusalCase {
  const char* name;
  int kind;
  zip4_record record;
  const char* message;  // a part of the error text
};

// Each bad record is placed second, behind a valid one. The error must then say "record 2: ",
// which shows that records are counted from 1 and that the first was accepted. The empty-route
// case needs that predecessor, since an empty route can be valid at the start of a block.
TEST(Zip4WriterRefuses, RecordsThatCannotBeEncoded) {
  zip4_record bad_route = range("1", "9", 1, "X12");
  zip4_record odd_parity = range("2", "8", 1, "C001");
  // The low number 2 is even, so 'O' contradicts it; only 'B' or the parity of the low number is
  // consistent.
  odd_parity.parity = 'O';
  zip4_record no_number_lie = range("5", "5", 1, "C001");
  no_number_lie.no_number = true;
  // 0x4000 is 16384, one more than the largest 14-bit value, 16383.
  zip4_record big_aux = city(range("1", "9", 1, "C001"), -1, 0x4000);
  zip4_record code_without_special = range("1", "9", zip4_format::kCodeBldg, "C001");
  const RefusalCase cases[] = {
      {"SpecialOutsideKind0", 1, special(zip4_format::kCodeBldg, "5", false), "kind-0"},
      {"ParityOfTheOtherSide", 0, odd_parity, "parity"},
      {"LeadingZeroNumber", 0, range("012", "012", 1, "C001"), "numeric range"},
      {"RouteNotTypeAndNumber", 0, bad_route, "route"},
      {"AddonPast9999", 0, range("1", "9", 10000, "C001"), "add-on"},
      {"AddonRangeInStreetBlock", 0, addon_high(range("1", "9", 1, "C001"), 5), "add-on ranges"},
      {"AuxiliaryPast14Bits", 0, big_aux, "auxiliary"},
      {"EmptyRouteAfterAnother", 0, range("1", "9", 1, ""), "route"},
      {"LMarkedBoxOnCityRoute", 1, marked_l(range("1", "9", 1, "C001")), "L-marked"},
      {"NoNumberFlagWithANumber", 0, no_number_lie, "no-number"},
      {"CodeWithoutSpecialFlag", 0, code_without_special, "add-on"},
      {"LowTextPast127", 0, text_range(std::string(128, 'A').c_str(), "B", 1, "C001"), "too long"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh writer for each case lets the empty-bytes check below prove that the refused block
    // left nothing behind, not even its valid first record.
    zip4_file_writer writer;
    std::string error;
    const std::vector<zip4_record> records = {range("1", "9", 1, "C001"), c.record};
    EXPECT_EQ(writer.add_block(c.kind, records, &error), -1);
    EXPECT_NE(error.find("record 2: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(writer.bytes().empty());
  }
  zip4_file_writer writer;
  std::string error;
  // An empty block and a kind past 3 are refused as a whole, so no record number is expected and
  // only the -1 is checked.
  EXPECT_EQ(writer.add_block(0, {}, &error), -1);
  EXPECT_EQ(writer.add_block(4, std::vector<zip4_record>{range("1", "1", 1, "C001")}, &error), -1);
}

TEST(Zip4WriterFile, WritesTheBytesAndReportsAFolderThatIsMissing) {
  nuvtest::temp_dir dir;
  zip4_file_writer writer;
  std::string error;
  ASSERT_EQ(writer.add_block(0, std::vector<zip4_record>{range("1", "9", 1, "C001")}, &error), 0);
  ASSERT_TRUE(writer.write(dir.file("NY0124.ZP4"), &error)) << error;
  EXPECT_EQ(nuvtest::read_file(dir.file("NY0124.ZP4")), std::string(writer.bytes().begin(), writer.bytes().end()));
  // write does not create the missing folder; it fails, and the message must contain the path.
  EXPECT_FALSE(writer.write(dir.file("absent/NY0124.ZP4"), &error));
  EXPECT_NE(error.find("absent/NY0124.ZP4"), std::string::npos);
}

}  // namespace
